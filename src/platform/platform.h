#pragma once

#include "platform/application.h"
#include "platform/folders.h"
#include "platform/opener.h"
#include "platform/web_windows.h"

// The port: what the program asks of its windowing world, in its own terms, in four small parts.
// The Qt adapter implements them; unit tests use fakes (tests/common). Each part of the core takes
// only the parts it uses; the program's start hands them on together in this bundle.
namespace vaxo::platform {

struct Platform {
    Windows& windows;
    Application& application;
    Opener& opener;
    Folders& folders;
};

}

#pragma once

#include "fake_application.h"
#include "fake_folders.h"
#include "fake_opener.h"
#include "fake_windows.h"
#include "platform/platform.h"

namespace vaxo::testing {

// All four parts of the port as fakes, for tests of what needs them all (the program's state, the
// "pc" requests). Each part has its own lock: wait on the part whose calls are awaited.
struct FakePlatform {
    FakeWindows windows;
    FakeApplication application;
    FakeOpener opener;
    FakeFolders folders;

    platform::Platform parts() { return { windows, application, opener, folders }; }
};

}

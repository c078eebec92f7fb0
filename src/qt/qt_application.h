#pragma once

#include "context/app_context.h"
#include "platform/platform.h"
#include "qt/single_instance.h"
#include "support/result.h"

#include <functional>
#include <memory>
#include <optional>

class QApplication;

namespace vaxo::platform::qt {

class QtPlatform;

using SetupStep = std::function<Status()>;

// The application that QtApplicationBuilder::build_app makes: the QApplication, the platform and
// the services registered on the builder.
class QtApplication {
public:
    ~QtApplication();
    QtApplication(QtApplication const&) = delete;
    QtApplication& operator=(QtApplication const&) = delete;

    QtPlatform& platform() { return *m_platform; }

    // On the main thread, which becomes the UI thread: runs the set-up step once, before any event
    // reaches a handler, then the event loop until app_exit, and ends the process with app_exit's
    // code. A failed set-up step ends it with 101 after the failure report on standard error.
    [[noreturn]] void run_event_loop();

private:
    friend class QtApplicationBuilder;
    QtApplication() = default;

    SetupStep m_setup;
    std::unique_ptr<QApplication> m_application;
    std::unique_ptr<SingleInstance> m_single_instance;
    std::unique_ptr<QtPlatform> m_platform;
};

// Assembles the application: services and handlers are registered in the order the program
// chooses, then build_app makes it from the application context.
class QtApplicationBuilder {
public:
    QtApplicationBuilder();
    ~QtApplicationBuilder();

    // A later launch of the program reaches the running one through `handler` (UI thread).
    QtApplicationBuilder& register_single_instance(SecondInstanceHandler handler);
    // Opening files and addresses with the system (the port's `Opener`).
    QtApplicationBuilder& register_opener();
    // Message boxes (the port's `Application::message_dialog`).
    QtApplicationBuilder& register_dialog();
    // Window moves and close requests of every window (UI thread).
    QtApplicationBuilder& on_window_event(WindowEventHandler handler);
    // Runs once when the event loop starts.
    QtApplicationBuilder& setup(SetupStep step);

    // Makes the QApplication (from argv[0] only: the program takes no arguments of its own) and the
    // platform. A later launch hands `argv` and the working folder to the running program here and
    // ends the process with exit status 0, before any window exists. Fails when no display can
    // be reached, or when the program runs as root with the web engine's sandbox on.
    Result<std::unique_ptr<QtApplication>> build_app(context::ApplicationContext const& context, int argc, char** argv);

private:
    std::optional<SecondInstanceHandler> m_second_instance;
    bool m_opener = false;
    bool m_dialog = false;
    WindowEventHandler m_window_events;
    SetupStep m_setup;
};

}

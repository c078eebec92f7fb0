#include "qt/qt_application.h"

#include "qt/command_channel.h"
#include "qt/engine_logging.h"
#include "qt/engine_sandbox.h"
#include "qt/qt_conversions.h"
#include "qt/qt_platform.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace vaxo::platform::qt {

namespace {

    constexpr int STARTUP_FAILURE_EXIT = 101;
    // What a later launch says before it ends: started from a terminal, it would otherwise end
    // silently and seem to have done nothing.
    constexpr char const* HANDED_OVER = "Vaxo is already running: brought its main window to the front.";
    constexpr char const* NOT_ANSWERED
        = "Vaxo seems to be running already, but it did not answer; nothing was started.";

    // Qt ends the process itself when it finds no display; say why instead, while we still can.
    Status check_display()
    {
#if defined(_WIN32) || defined(__APPLE__)
        return {};
#else
        auto const set = [](char const* name) {
            char const* value = std::getenv(name);
            return value != nullptr && *value != '\0';
        };
        if (set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY"))
            return {};
        return make_error("no display to open windows on (neither DISPLAY nor WAYLAND_DISPLAY is set)");
#endif
    }

    [[noreturn]] void end_process(int code)
    {
        std::fflush(nullptr);
        std::cout.flush();
        std::cerr.flush();
        // Threads that outlive the loop (detached workers) may still run: ending here skips the static
        // destructors they could race with.
        std::_Exit(code);
    }

}

QtApplication::~QtApplication()
{
    // The platform's windows and web views must go before the QApplication.
    m_platform.reset();
    m_single_instance.reset();
    m_application.reset();
}

void QtApplication::run_event_loop()
{
    if (m_setup) {
        Status const status = m_setup();
        if (!status) {
            std::cerr << "error while running the application: set-up failed: " << status.message() << std::endl;
            end_process(STARTUP_FAILURE_EXIT);
        }
    }
    int const code = QApplication::exec();
    // An orderly close lets the web engine write what the pages stored.
    m_platform.reset();
    m_single_instance.reset();
    m_application.reset();
    end_process(code);
}

QtApplicationBuilder::QtApplicationBuilder() = default;
QtApplicationBuilder::~QtApplicationBuilder() = default;

QtApplicationBuilder& QtApplicationBuilder::register_single_instance(SecondInstanceHandler handler)
{
    m_second_instance = std::move(handler);
    return *this;
}

// Qt's shell and dialog services need no set-up; the steps stay so the order of registration is
// the program's and a port to another toolkit has a place for it.
QtApplicationBuilder& QtApplicationBuilder::register_opener()
{
    m_opener = true;
    return *this;
}

QtApplicationBuilder& QtApplicationBuilder::register_dialog()
{
    m_dialog = true;
    return *this;
}

QtApplicationBuilder& QtApplicationBuilder::on_window_event(WindowEventHandler handler)
{
    m_window_events = std::move(handler);
    return *this;
}

QtApplicationBuilder& QtApplicationBuilder::setup(SetupStep step)
{
    m_setup = std::move(step);
    return *this;
}

Result<std::unique_ptr<QtApplication>> QtApplicationBuilder::build_app(
    context::ApplicationContext const& context, int argc, char** argv)
{
    std::string const& identifier = context.config.app_identifier;

    // The service decides before anything reaches the display, so a later launch opens nothing.
    std::unique_ptr<SingleInstance> single_instance;
    if (m_second_instance) {
        single_instance = std::make_unique<SingleInstance>(identifier, *m_second_instance);
        if (!single_instance->claim()) {
            std::vector<std::string> const args(argv, argv + argc);
            bool const handed_over = single_instance->hand_over(args, to_std(QDir::currentPath()));
            std::cout << (handed_over ? HANDED_OVER : NOT_ANSWERED) << std::endl;
            end_process(0);
        }
    }

    if (Status const display = check_display(); !display)
        return display.error();
    if (Status const sandbox = check_engine_sandbox(); !sandbox)
        return sandbox.error();

#if defined(NDEBUG)
    quiet_engine_logging();
#endif
    // Web views in several windows share one graphics context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Names the per-user folders Qt derives (the web engine's storage among them) after the identifier.
    QCoreApplication::setApplicationName(to_qstring(identifier));
    QCoreApplication::setApplicationVersion(to_qstring(context.config.app_version));

    std::unique_ptr<QtApplication> app(new QtApplication);
    // Qt keeps a reference to argc and the argv array for the life of the application.
    static int qt_argc = 1;
    static char* qt_argv[] = { argc > 0 ? argv[0] : const_cast<char*>("vaxo"), nullptr };
    // The web engine learns the command channel's scheme only before the application exists.
    register_command_scheme();
    app->m_application = std::make_unique<QApplication>(qt_argc, qt_argv);
    // A tray program: closing or hiding its last window does not end it, only "Quit" does.
    QApplication::setQuitOnLastWindowClosed(false);
    // Every window of the program (the web views, the dialogs) shows the program's own image.
    if (context.default_window_image) {
        if (auto image = to_qimage(*context.default_window_image))
            QApplication::setWindowIcon(QIcon(QPixmap::fromImage(*image)));
    }

    if (single_instance) {
        single_instance->listen();
        app->m_single_instance = std::move(single_instance);
    }
    app->m_platform = std::make_unique<QtPlatform>(identifier);
    app->m_platform->set_window_event_handler(m_window_events);
    if (context.permissions)
        app->m_platform->set_command_channel(context.permissions, { m_opener, m_dialog });
    app->m_setup = m_setup;
    return app;
}

}

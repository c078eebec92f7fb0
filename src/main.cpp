#include "context/app_context.h"
#include "qt/default_window_image_qt.h"
#include "qt/qt_application.h"
#include "qt/qt_conversions.h"
#include "qt/qt_platform.h"
#include "shell/app_state.h"
#include "shell/main_window.h"
#include "shell/setup.h"
#include "shell/startup.h"

#include <cstdlib>
#include <iostream>
#include <memory>

namespace {

using namespace vaxo;

// The program's entry: assembles the application and runs its event loop, which ends the process.
// Reads no arguments or environment variables of its own; argv only travels to a running program
// when this launch is a later one.
[[noreturn]] void run_app(int argc, char** argv)
{
    // The handlers run only inside the event loop, after the state below exists.
    std::unique_ptr<shell::AppState> state;

    platform::qt::QtApplicationBuilder builder;
    builder.register_single_instance([&state](std::vector<std::string> const& args, std::string const& cwd) {
        shell::on_second_instance(*state, args, cwd);
    });
    builder.register_opener();
    builder.register_dialog();
    builder.on_window_event([&state](std::string const& label, platform::WindowEvent const& event) {
        shell::on_window_event(*state, label, event);
    });
    builder.setup([&state] { return shell::setup_app(*state); });

    // The context needs the adapter's URL parser and image loader; the portable library that
    // builds it links no adapter, so they are handed in here.
    context::ContextServices const services { platform::qt::parse_url, platform::qt::load_default_window_image };
    auto context = shell::build_context_on_thread(
        [&services] { return context::build_app_context(context::AssetTable {}, services); }, std::cerr);
    if (!context)
        std::exit(shell::STARTUP_FAILURE_EXIT);

    auto app = builder.build_app(*context, argc, argv);
    if (!app) {
        shell::report_build_failure(app.error(), std::cerr);
        std::exit(shell::STARTUP_FAILURE_EXIT);
    }

    state = std::make_unique<shell::AppState>(app.value()->platform().parts(), *context);
    app.value()->run_event_loop();
}

}

int main(int argc, char** argv)
{
    run_app(argc, argv);
}

#include "shell/title_commands.h"

#include "actions/action_worker.h"
#include "shell/main_window.h"
#include "shell/page_hooks.h"
#include "shell/recordings.h"
#include "shell/speech_listener.h"
#include "shell/window_labels.h"
#include "support/json.h"

#include <array>

namespace vaxo::shell {

namespace {

    using CommandHandler = void (*)(AppState&, std::string_view argument);

    // What shows, moves, resizes or raises the program's windows waits while a question is open, so
    // that none of them can cover it (WindowChanges); so does what hides them, to keep the page's order.
    void place_big(AppState& state, std::string_view)
    {
        state.window_changes.make(state, [](AppState& now) { place_orb(now, OrbSize::big); });
    }

    void place_small(AppState& state, std::string_view)
    {
        state.window_changes.make(state, [](AppState& now) { place_orb(now, OrbSize::small); });
    }

    void show_orb(AppState& state, std::string_view)
    {
        state.window_changes.make(state, [](AppState& now) {
            place_orb(now, OrbSize::small);
            (void)now.windows.window_show(ORB);
        });
    }

    void hide_orb(AppState& state, std::string_view)
    {
        state.window_changes.make(state, [](AppState& now) { (void)now.windows.window_hide(ORB); });
    }

    // A drag follows the mouse button that is down now: later it would only take the pointer by
    // surprise, so under a question it is dropped.
    void drag_orb(AppState& state, std::string_view)
    {
        if (state.window_changes.may_change_now())
            (void)state.windows.window_start_dragging(ORB);
    }

    void protect_orb(AppState& state, std::string_view argument)
    {
        (void)state.windows.window_set_content_protected(ORB, argument == "1");
    }

    void show_main(AppState& state, std::string_view)
    {
        state.window_changes.make(state, [](AppState& now) { show_main_window(now); });
    }

    void listen(AppState& state, std::string_view argument)
    {
        on_listen_command(state.listener, argument);
    }

    // Only one JSON string literal, quotes at both ends, is passed on, and it reaches the page printed
    // afresh, never as the page sent it.
    std::optional<std::string> run_argument(std::string_view argument)
    {
        if (argument.empty() || argument.front() != '"' || argument.back() != '"')
            return std::nullopt;
        auto const parsed = parse_json(argument);
        if (!parsed || !parsed->is_string())
            return std::nullopt;
        return print_json(*parsed);
    }

    void run_in_main(AppState& state, std::string_view argument)
    {
        auto literal = run_argument(argument);
        if (!literal)
            return;
        state.window_changes.make(state, [literal = std::move(*literal)](AppState& now) {
            if (show_main_window(now))
                (void)now.windows.eval_in_webview(MAIN, vaxo_run_script(literal));
        });
    }

    // "pc": the request runs on one of the request threads; the orb hears back through window.__pcDone.
    void run_pc_action(AppState& state, std::string_view argument)
    {
        actions::on_pc_command(state.action_threads, state.action_context(), argument);
    }

    struct Command {
        std::string_view name;
        CommandHandler run;
    };

    constexpr std::array COMMANDS {
        Command { "pc", run_pc_action },
        Command { "big", place_big },
        Command { "small", place_small },
        Command { "show", show_orb },
        Command { "hide", hide_orb },
        Command { "drag", drag_orb },
        Command { "protect", protect_orb },
        Command { "main", show_main },
        Command { "run", run_in_main },
        Command { "listen", listen },
        Command { "reveal", on_reveal_command },
    };

    bool orb_shows_app_page(AppState& state)
    {
        auto const address = state.windows.webview_url(ORB);
        return address && is_app_page(state, *address);
    }

}

std::optional<TitleCommand> parse_title_command(std::string_view title)
{
    if (!title.starts_with(TITLE_PREFIX))
        return std::nullopt;
    auto const rest = title.substr(TITLE_PREFIX.size());
    TitleCommand parsed;
    auto const first = rest.find(':');
    parsed.ignored = rest.substr(0, first);
    if (first == std::string_view::npos)
        return parsed;
    auto const after_ignored = rest.substr(first + 1);
    auto const second = after_ignored.find(':');
    parsed.command = after_ignored.substr(0, second);
    if (second != std::string_view::npos)
        parsed.argument = after_ignored.substr(second + 1);
    return parsed;
}

std::string vaxo_run_script(std::string_view literal)
{
    return "(function t(n){if(window.__vaxoRun)window.__vaxoRun(" + std::string(literal)
        + ");else if(n<40)setTimeout(function(){t(n+1)},500);})(0)";
}

void on_orb_title(AppState& state, std::string const& title)
{
    if (!orb_shows_app_page(state))
        return;
    auto const parsed = parse_title_command(title);
    if (!parsed)
        return;
    for (auto const& command : COMMANDS) {
        if (command.name == parsed->command) {
            command.run(state, parsed->argument);
            return;
        }
    }
}

}

#include "actions/system_actions.h"

#include <chrono>
#include <thread>

namespace vaxo::actions {

ActionOutcome take_screenshot(ActionContext& context, ScriptRun const& run)
{
    // Hiding and showing the orb moves the focus, which must not happen under an open question.
    auto const turn = context.questions.input();
    if (!turn)
        return make_error(std::string(TOO_MANY_REQUESTS));
    // Taken before the orb goes, so that it is out of the way only while the capture runs.
    auto const powershell_turn = context.powershell.take();
    auto const was_visible = context.windows.window_is_visible(context.window);
    bool const visible = was_visible && *was_visible;
    // Hidden even when it looked hidden already, in case it is on its way to being shown.
    (void)context.windows.window_hide(context.window);
    std::this_thread::sleep_for(std::chrono::milliseconds(SCREENSHOT_HIDE_MILLISECONDS));
    auto output = run_script(powershell_turn, run);
    if (visible)
        (void)context.windows.window_show(context.window);
    return screenshot_reply(std::move(output));
}

ActionOutcome action_open_url(ActionContext& context, ActionRequest const& request)
{
    auto const address = check_open_url(request);
    if (!address)
        return address.error();
    if (auto opened = context.opener.open_with_shell(*address); !opened)
        return opened.error();
    return ok_text("opened " + address->text());
}

ActionOutcome action_open_app(ActionContext& context, ActionRequest const& request)
{
    auto run = check_open_app(request);
    if (!run)
        return run.error();
    // A started app takes the focus.
    return open_app_reply(run_input_script(context, *run), run->envs.back().value);
}

ActionOutcome action_info(ActionContext& context, ActionRequest const&)
{
    return info_reply(run_script(context, info_run()));
}

ActionOutcome action_screenshot(ActionContext& context, ActionRequest const&)
{
    return take_screenshot(context, screenshot_run());
}

}

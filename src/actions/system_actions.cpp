#include "actions/system_actions.h"

#include <chrono>
#include <thread>

namespace vaxo::actions {

ActionOutcome take_screenshot(ActionContext& context, ScriptRun const& run, InputTurn const& turn)
{
    // The turn keeps our questions from opening meanwhile: hiding and showing the orb moves the
    // focus. It is held before the orb goes, so that the orb is out of the way only while the copy runs.
    auto const was_visible = context.windows.window_is_visible(context.window);
    bool const visible = was_visible && *was_visible;
    // Hidden even when it looked hidden already, in case it is on its way to being shown.
    (void)context.windows.window_hide(context.window);
    std::this_thread::sleep_for(std::chrono::milliseconds(SCREENSHOT_HIDE_MILLISECONDS));
    auto output = run_input_script(turn, run);
    if (visible)
        (void)context.windows.window_show(context.window);
    return screenshot_reply(std::move(output));
}

ActionOutcome action_open_url(ActionContext& context, OpenUrlRequest const& request)
{
    auto const address = check_open_url(request);
    if (!address)
        return address.error();
    if (auto opened = context.opener.open_with_shell(*address); !opened)
        return opened.error();
    return ok_text("opened " + address->text());
}

ActionStep action_open_app(ActionContext&, OpenAppRequest const& request)
{
    auto run = check_open_app(request);
    if (!run)
        return run.error();
    std::string name = run->envs.back().value;
    // A started app takes the focus.
    return with_input_script(std::move(*run),
        [name = std::move(name)](Result<std::string> output) { return open_app_reply(std::move(output), name); });
}

ActionStep action_info(ActionContext&, NoMembers const&)
{
    return with_script(info_run(), info_reply);
}

ActionStep action_screenshot(ActionContext& context, NoMembers const&)
{
    return ActionStep::input([context, run = screenshot_run()](
                                 InputTurn const& turn) mutable { return take_screenshot(context, run, turn); });
}

}

#pragma once

#include "actions/consent_choice.h"
#include "actions/consent_question.h"
#include "actions/powershell_slots.h"
#include "actions/question_gate.h"
#include "actions/requests.h"
#include "platform/application.h"
#include "platform/folders.h"
#include "platform/opener.h"
#include "platform/web_windows.h"
#include "support/json.h"
#include "support/result.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vaxo::actions {

// What an action gives: its ok value (a JSON object, usually built by ok_text) or an error text.
using ActionOutcome = Result<Json>;

// What an action gives back: its outcome, or the PowerShell run that makes its outcome once the run's
// turn has come. The turn may take a long time (the slots are busy, or input waits for a question to
// be answered), so the action's thread does not wait for it: the work runs later, on whichever
// request thread is free then.
class ActionStep {
public:
    using PowerShellWork = std::function<ActionOutcome(PowerShellTurn const&)>;
    // For scripts that press keys, type or move the focus.
    using InputWork = std::function<ActionOutcome(InputTurn const&)>;

    ActionStep(ActionOutcome outcome)
        : m_step(std::in_place_index<0>, std::move(outcome))
    {
    }
    ActionStep(Json ok)
        : ActionStep(ActionOutcome(std::move(ok)))
    {
    }
    ActionStep(Error error)
        : ActionStep(ActionOutcome(std::move(error)))
    {
    }
    static ActionStep powershell(PowerShellWork work) { return ActionStep(std::in_place_index<1>, std::move(work)); }
    static ActionStep input(InputWork work) { return ActionStep(std::in_place_index<2>, std::move(work)); }

    // The outcome, when the action has finished.
    ActionOutcome const* outcome() const { return std::get_if<0>(&m_step); }
    PowerShellWork const* powershell_work() const { return std::get_if<1>(&m_step); }
    InputWork const* input_work() const { return std::get_if<2>(&m_step); }

private:
    template<std::size_t I, typename T>
    ActionStep(std::in_place_index_t<I> index, T value)
        : m_step(index, std::move(value))
    {
    }

    std::variant<ActionOutcome, PowerShellWork, InputWork> m_step;
};

// {"ok":true,"text":...}
Json ok_text(std::string text);

// The reply for the page: the ok value as it is, or {"error":...,"ok":false}.
Json action_result(ActionOutcome const& outcome);

// The answer to a request that finds every request thread busy and the wait list full, or that
// the question gate lets no more wait for.
inline constexpr std::string_view TOO_MANY_REQUESTS = "too many requests at once";

// What an action may reach: the parts of the port it uses (the windows, for the reply and to step
// out of a screenshot; the application, for questions to the user; the opener; the folders), the
// consent and its shared question, the question gate, the PowerShell slots, and the window whose page
// asked. Request threads and waiting requests hold a copy, so all of these must outlive every request:
// the application's state lives until the process ends, and tests wait for
// ActionThreads::wait_until_idle before destroying theirs.
struct ActionContext {
    platform::Windows& windows;
    platform::Application& application;
    platform::Opener& opener;
    platform::Folders& folders;
    PcConsent& consent;
    ConsentQuestion& consent_question;
    QuestionGate& questions;
    std::mutex& file_write_lock;
    PowerShellSlots& powershell;
    std::string window = "orb";
    // Set when a dialog can never deliver its answer (the event loop has ended): the request then
    // ends without a reply.
    bool unanswerable = false;
};

}

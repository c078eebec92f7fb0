#pragma once

#include "actions/action.h"
#include "actions/action_threads.h"
#include "platform/platform.h"

#include <cstddef>
#include <mutex>
#include <string>

namespace vaxo::testing {

// What a "pc" request reaches besides the port, as the program's state holds it: the consent and the
// question its requests share, the question gate, the request threads, the PowerShell turns and the
// file actions' lock. It waits for the request threads before anything of it goes.
struct ActionState {
    explicit ActionState(std::size_t powershell_limit = actions::powershell_process_limit())
        : powershell(questions, threads, powershell_limit)
    {
    }
    ~ActionState() { threads.wait_until_idle(); }
    ActionState(ActionState const&) = delete;
    ActionState& operator=(ActionState const&) = delete;

    // A request of the window `window` with these parts of the port; they must outlive its threads.
    actions::ActionContext context(platform::Platform parts, std::string window = "orb")
    {
        return actions::ActionContext { .windows = parts.windows,
            .application = parts.application,
            .opener = parts.opener,
            .folders = parts.folders,
            .consent = consent,
            .consent_question = consent_question,
            .questions = questions,
            .file_write_lock = file_write_lock,
            .powershell = powershell,
            .window = std::move(window) };
    }

    actions::PcConsent consent;
    actions::QuestionGate questions;
    std::mutex file_write_lock;
    actions::ActionThreads threads;
    actions::ConsentQuestion consent_question { threads };
    actions::PowerShellSlots powershell;
};

}

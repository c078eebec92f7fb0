#pragma once

#include "actions/action.h"
#include "actions/action_threads.h"
#include "context/app_context.h"
#include "platform/platform.h"
#include "shell/download_names.h"
#include "shell/speech_listener.h"
#include "shell/window_changes.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

namespace vaxo::shell {

struct OrbPosition {
    bool set = false;
    std::int32_t x = 0; // centre of the outer frame
    std::int32_t y = 0; // top of the outer frame
};

// The process-wide state of the program. run_app makes one; tests make their own.
struct AppState {
    AppState(platform::Platform parts, context::ApplicationContext const& context_)
        : windows(parts.windows)
        , application(parts.application)
        , opener(parts.opener)
        , folders(parts.folders)
        , context(context_)
    {
        // Once every question has been answered, the window changes that waited for it are made.
        questions.when_open_to_input(
            [this] { application.run_on_ui_thread([this] { window_changes.make_waiting(*this); }); });
    }

    platform::Windows& windows;
    platform::Application& application;
    platform::Opener& opener;
    platform::Folders& folders;
    context::ApplicationContext const& context;

    actions::PcConsent consent; // PC_ALLOWED and the tray's "pc" item
    // Open questions to the user against synthesised input, across all "pc" requests.
    actions::QuestionGate questions;
    // The "pc" request threads reach the platform and the consent through this state, so it lives
    // until the process ends.
    actions::ActionThreads action_threads;
    // The consent question that requests share while consent is off.
    actions::ConsentQuestion consent_question { action_threads };
    // Turns for the PowerShell processes that requests start, across all "pc" requests.
    actions::PowerShellSlots powershell { questions, action_threads };

    std::mutex orb_position_lock; // ORB_POSITION: held only while the record is copied or stored
    OrbPosition orb_position;

    std::atomic<bool> orb_reload { false }; // ORB_RELOAD

    std::mutex file_write_lock; // held by the file actions that change the user's files

    DownloadNames download_names; // the orb's downloads under way

    // What a page asks of the program's windows while a question is open (UI thread).
    WindowChanges window_changes { questions };

    // LISTENER, behind its own lock, shared with the listener's reader threads (speech_listener.h).
    Listener listener { windows };

    actions::ActionContext action_context()
    {
        return actions::ActionContext { .windows = windows,
            .application = application,
            .opener = opener,
            .folders = folders,
            .consent = consent,
            .consent_question = consent_question,
            .questions = questions,
            .file_write_lock = file_write_lock,
            .powershell = powershell };
    }
};

}

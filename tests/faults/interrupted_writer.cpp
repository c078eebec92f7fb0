// A child program for the interrupted-writes test: from step N on, for ever, it moves the orb
// (which rewrites "orb-position.txt"), sets the consent (which rewrites "pc-allowed.txt"), rewrites
// a note in Documents/Vaxo with write_file and adds to a journal in Documents with append_file,
// all through the program's own code on real files. Before and after each step it adds a line to
// a log, so that the test that kills it knows which step was under way. It starts by clearing what
// an earlier kill left, as the program's start does.
//
//     interrupted_writer <folder> <first step>
//
// <folder> holds "home" (the profile, with "Documents"), "appdata" (the application-data folder)
// and the log. The test reads interrupted_writes.h for what each step writes.

#include "actions/consent_question.h"
#include "actions/dispatch.h"
#include "actions/file_actions.h"
#include "actions/user_paths.h"
#include "context/app_context.h"
#include "fake_platform.h"
#include "interrupted_writes.h"
#include "shell/app_state.h"
#include "shell/main_window.h"
#include "shell/setup.h"
#include "shell/state_files.h"
#include "shell/window_labels.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace vaxo;
using namespace vaxo::testing::interrupted;

namespace {

// One line in one write: a kill leaves the log with whole lines only.
void log_line(int fd, std::string const& line)
{
    std::string const text = line + "\n";
    ssize_t written = -1;
    do
        written = ::write(fd, text.data(), text.size());
    while (written < 0 && errno == EINTR);
    if (written != static_cast<ssize_t>(text.size())) {
        std::perror("log");
        std::_Exit(3);
    }
}

void require(actions::ActionOutcome const& outcome, char const* what)
{
    if (!outcome) {
        std::fprintf(stderr, "%s failed: %s\n", what, outcome.message().c_str());
        std::_Exit(4);
    }
}

}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: interrupted_writer <folder> <first step>\n", stderr);
        return 2;
    }
    std::filesystem::path const root = argv[1];
    std::uint64_t const first = std::stoull(argv[2]);
    auto const home = root / "home";
    auto const note = home / "Documents" / "Vaxo" / "notes.txt";
    auto const journal = home / "Documents" / "journal.txt";

    testing::FakePlatform platform;
    platform.folders.known[KnownFolder::profile] = home;
    platform.folders.known[KnownFolder::documents] = home / "Documents";
    platform.folders.app_data = root / "appdata";
    platform::WindowSettings orb;
    orb.label = std::string(shell::ORB);
    orb.width = ORB_WIDTH;
    orb.height = ORB_WIDTH;
    (void)platform.windows.create_webview_window(orb);

    context::ApplicationContext context;
    shell::AppState state(platform.parts(), context);
    state.consent.set_store_file([&platform](bool on) { shell::write_pc_allowed(platform.folders, on); });
    auto action_context = state.action_context();

    // As the program's set-up step does first: what an earlier kill left half-written goes.
    shell::remove_state_file_leftovers(platform.folders);
    actions::remove_file_action_leftovers(platform.folders);

    int const log = ::open((root / LOG_FILE).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (log < 0) {
        std::perror("log");
        return 3;
    }
    for (std::uint64_t step = first;; ++step) {
        log_line(log, "begin " + std::to_string(step));
        shell::on_window_event(
            state, std::string(shell::ORB), platform::WindowMoved { { orb_left(step), orb_top(step) } });
        state.consent.set(consent_on(step));
        require(actions::from_json<actions::action_write_file>(action_context,
                    actions::ActionRequest {
                        { "a", "write_file" }, { "path", note.string() }, { "content", note_content(step) } }),
            "write_file");
        require(actions::from_json<actions::action_append_file>(action_context,
                    actions::ActionRequest { { "a", "append_file" }, { "path", journal.string() },
                        { "text", journal_entry_request(step) } }),
            "append_file");
        log_line(log, "done " + std::to_string(step));
    }
}

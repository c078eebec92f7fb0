// What a hostile page, or a hostile set-up of the user's folders, tries against the file actions:
// opening what would run, writing through links out of the user's folders, and reading what never
// ends.
#include "actions/dispatch.h"
#include "actions/file_actions.h"
#include "actions/file_kinds.h"

#include "action_test_support.h"
#include "file_replies.h"
#include "file_text.h"
#include "user_folders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vaxo::actions {

namespace {

    using testing::read_file;
    using testing::UserFolders;
    using testing::write_file;

}

using FileActionBounds = UserFolders;

// Written out here rather than read from the list, so that a type taken off the list fails.
constexpr char const* BLOCKED_KINDS[] = {
    // programs, libraries the shell starts, and old program formats
    "exe",
    "com",
    "pif",
    "scr",
    "cpl",
    // command and PowerShell scripts
    "bat",
    "cmd",
    "ps1",
    "psm1",
    "psd1",
    "ps1xml",
    "ps2",
    "ps2xml",
    "psc1",
    "psc2",
    "msh",
    "msh1",
    "msh2",
    "mshxml",
    "msh1xml",
    "msh2xml",
    // Windows Script Host
    "vbs",
    "vbe",
    "vb",
    "js",
    "jse",
    "wsf",
    "wsh",
    "wsc",
    "ws",
    "sct",
    // other interpreters and automation tools
    "jar",
    "jnlp",
    "py",
    "pyw",
    "pyc",
    "pyo",
    "pyz",
    "pyzw",
    "pl",
    "rb",
    "rbw",
    "lua",
    "ahk",
    "au3",
    "a3x",
    // shortcuts and links to commands, folders and searches
    "lnk",
    "url",
    "website",
    "scf",
    "shb",
    "shs",
    "rdp",
    "settingcontent-ms",
    "library-ms",
    "search-ms",
    "searchconnector-ms",
    // installers, packages and patches
    "msi",
    "msp",
    "mst",
    "msu",
    "msix",
    "msixbundle",
    "appx",
    "appxbundle",
    "appinstaller",
    "ppkg",
    "application",
    "appref-ms",
    "xbap",
    "gadget",
    "xll",
    "inf",
    "ins",
    "isp",
    "diagcab",
    "mof",
    // consoles, registry, help, sandboxes and themes
    "msc",
    "reg",
    "chm",
    "hlp",
    "hta",
    "wsb",
    "theme",
    "themepack",
    "deskthemepack",
    // disk images, which open as a drive whose programs run from there
    "iso",
    "img",
    "vhd",
    "vhdx",
    // documents and add-ins that carry macros, and spreadsheet queries and formats that run commands
    "docm",
    "dotm",
    "xlsm",
    "xltm",
    "xlam",
    "xla",
    "xlm",
    "pptm",
    "potm",
    "ppam",
    "ppa",
    "ppsm",
    "sldm",
    "iqy",
    "dqy",
    "slk",
    // saved web archives, opened outside the browser's sandbox
    "mht",
    "mhtml",
    // the desktops here: shell scripts, launchers, self-running programs and packages
    "sh",
    "bash",
    "zsh",
    "desktop",
    "appimage",
    "run",
    "deb",
    "rpm",
    "snap",
    "flatpakref",
    "flatpakrepo",
};

TEST_F(FileActionBounds, OpenPathRefusesEveryKindThatRunsAndOpensTheRest)
{
    constexpr auto PLAIN = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    struct Case {
        std::string name;
        std::string content;
        std::filesystem::perms permissions;
        bool opened;
    };
    std::vector<Case> cases;
    for (char const* extension : BLOCKED_KINDS) {
        cases.push_back({ std::string("payload.") + extension, "x", PLAIN, false });
        cases.push_back({ std::string("PAYLOAD.") + extension, "x", PLAIN, false });
    }
    std::string const launcher = "[Desktop Entry]\nType=Application\nExec=sh -c 'echo owned'\n";
    Case const special[] = {
        // Names that only look like a blocked kind, and web pages, which the browser runs in its sandbox.
        { "notes.txt", "x", PLAIN, true },
        { "plan.pdf", "x", PLAIN, true },
        { "exe", "x", PLAIN, true },
        { "movie.webm", "x", PLAIN, true },
        { "archive.py.txt", "x", PLAIN, true },
        { "report.html", "<p>hello</p>", PLAIN, true },
        { "REPORT.HTM", "<p>hello</p>", PLAIN, true },
        { "page.xhtml", "<p/>", PLAIN, true },
        { "page.xht", "<p/>", PLAIN, true },
        // Whatever its name, a file that may be run as a program is one.
        { "notes.txt", "#!/bin/sh\necho owned\n", std::filesystem::perms::owner_all, false },
        { "tool", "x", std::filesystem::perms::owner_all, false },
        { "photo.jpg", "x", PLAIN | std::filesystem::perms::others_exec, false },
        { "list.csv", "x", PLAIN | std::filesystem::perms::group_exec, false },
        // A desktop launcher runs its command when opened, whatever its name.
        { "readme", launcher, PLAIN, false },
        { "notes.txt", "\xEF\xBB\xBF# made by hand\n\n  [Desktop Entry]  \r\nExec=x\n", PLAIN, false },
        { "old.txt", "[KDE Desktop Entry]\nExec=x\n", PLAIN, false },
        // A file that only mentions one is text.
        { "howto.md", "To make a launcher, write:\n[Desktop Entry]\nExec=x\n", PLAIN, true },
        { "empty.txt", "", PLAIN, true },
        { "comments.txt", "# only\n# comments\n", PLAIN, true },
    };
    cases.insert(cases.end(), std::begin(special), std::end(special));
    auto const folder = home / "Videos" / "Vaxo Recordings";
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name + " " + c.content);
        platform.opener.opened_paths.clear();
        auto const file = folder / c.name;
        write_file(file, c.content);
        std::filesystem::permissions(file, c.permissions);
        auto const outcome = from_json<action_open_path>(context, { { "path", file.string() } });
        if (c.opened) {
            EXPECT_EQ(ok(outcome), "opened " + file.string());
            EXPECT_EQ(platform.opener.opened_paths, std::vector<std::string> { file.string() });
        } else {
            EXPECT_EQ(error(outcome), NO_PROGRAMS);
            EXPECT_TRUE(platform.opener.opened_paths.empty());
        }
        std::filesystem::remove(file);
    }
    EXPECT_EQ(std::size(BLOCKED_KINDS), BLOCKED_EXTENSIONS.size());
    EXPECT_TRUE(platform.opener.opened.empty());

    // Folders carry execute bits to be entered, and open in the file manager.
    std::filesystem::create_directories(folder / "Trips");
    EXPECT_EQ(ok(from_json<action_open_path>(context, { { "path", (folder / "Trips").string() } })),
        "opened " + (folder / "Trips").string());
}

TEST_F(FileActionBounds, ScriptsStayTextButAreNeverOpenedAfterAWrite)
{
    struct Case {
        char const* name;
        bool opened;
    };
    Case const cases[] = {
        { "tool.py", false },
        { "page.html", true },
        { "page.htm", true },
        { "notes.txt", true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        platform.opener.opened_paths.clear();
        auto const file = vaxo_folder() / c.name;
        write_file(file, "old");
        EXPECT_EQ(ok(from_json<action_read>(context, { { "path", file.string() } })), "old");
        EXPECT_EQ(
            ok(from_json<action_write_file>(context, { { "name", c.name }, { "content", "new" }, { "open", true } })),
            "rewrote " + file.string());
        EXPECT_EQ(
            ok(from_json<action_append_file>(context, { { "name", c.name }, { "text", "more" }, { "open", true } })),
            "added to " + file.string());
        EXPECT_EQ(read_file(file), "new\r\nmore");
        EXPECT_EQ(platform.opener.opened_paths.size(), c.opened ? 2u : 0u);
    }
    platform.opener.opened_paths.clear();
    EXPECT_EQ(ok(from_json<action_create_file>(
                  context, { { "name", "report.html" }, { "content", "<p>" }, { "open", true } })),
        "saved " + (vaxo_folder() / "report.html").string());
    EXPECT_EQ(platform.opener.opened_paths, std::vector<std::string> { (vaxo_folder() / "report.html").string() });

    // A file that may be run, or a launcher, is written as asked but not opened.
    platform.opener.opened_paths.clear();
    write_file(vaxo_folder() / "run.txt", "old");
    std::filesystem::permissions(vaxo_folder() / "run.txt", std::filesystem::perms::owner_all);
    EXPECT_TRUE(
        ok(from_json<action_write_file>(context, { { "name", "run.txt" }, { "content", "echo" }, { "open", true } }))
            .starts_with("rewrote "));
    EXPECT_TRUE(ok(from_json<action_create_file>(context,
                       { { "name", "launch.txt" }, { "content", "[Desktop Entry]\nExec=x" }, { "open", true } }))
                    .starts_with("saved "));
    EXPECT_TRUE(platform.opener.opened_paths.empty());
}

TEST_F(FileActionBounds, LinksInTheVaxoFolderLeadNowhereOutsideTheUsersFolders)
{
    write_file(outside / "target.txt", "old");
    write_file(documents() / "diary.txt", "old");
    std::filesystem::create_directories(vaxo_folder());
    std::filesystem::create_symlink(outside / "target.txt", vaxo_folder() / "escape.txt");
    std::filesystem::create_symlink(documents() / "diary.txt", vaxo_folder() / "diary.txt");
    std::filesystem::create_symlink(outside, vaxo_folder() / "out");

    EXPECT_EQ(error(from_json<action_append_file>(context, { { "name", "escape.txt" }, { "text", "x" } })), OUTSIDE);
    EXPECT_EQ(error(from_json<action_append_file>(
                  context, { { "path", (vaxo_folder() / "escape.txt").string() }, { "text", "x" } })),
        OUTSIDE);
    EXPECT_EQ(
        error(from_json<action_write_file>(context, { { "name", "escape.txt" }, { "content", "x" } })), ONLY_REWRITES);
    EXPECT_EQ(
        error(from_json<action_append_file>(context, { { "path", (vaxo_folder() / "out" / "target.txt").string() } })),
        OUTSIDE);
    EXPECT_EQ(read_file(outside / "target.txt"), "old");

    // A link to a file elsewhere in the profile is added to where it leads, as its path would be.
    EXPECT_EQ(ok(from_json<action_append_file>(context, { { "name", "diary.txt" }, { "text", "new" } })),
        "added to " + (vaxo_folder() / "diary.txt").string());
    EXPECT_EQ(read_file(documents() / "diary.txt"), "old\r\nnew");
    EXPECT_TRUE(std::filesystem::is_symlink(vaxo_folder() / "diary.txt"));
}

// A link in Documents\Vaxo is held to the rules of the file it leads to, as its path would be.
TEST_F(FileActionBounds, ANameIsCheckedWhereItsLinkLeads)
{
    write_file(home / ".bashrc", "# shell");
    write_file(home / ".ssh" / "authorized_keys", "ssh-ed25519 mine");
    write_file(vaxo_folder() / "tool.bat", "@echo off");
    write_file(documents() / "report.txt", "old");
    write_file(outside / "target.txt", "old");
    std::filesystem::create_symlink(home / ".bashrc", vaxo_folder() / "notes.txt");
    std::filesystem::create_symlink(home / ".ssh" / "authorized_keys", vaxo_folder() / "keys.md");
    std::filesystem::create_symlink(vaxo_folder() / "tool.bat", vaxo_folder() / "notes2.txt");
    std::filesystem::create_symlink(documents() / "report.txt", vaxo_folder() / "report.txt");
    std::filesystem::create_symlink(outside / "target.txt", vaxo_folder() / "escape.txt");
    // By path the same file gets the same answer, but where it lies outside the profile folder.
    struct Case {
        char const* action;
        char const* name;
        std::string error;
        std::string error_by_path;
    };
    Case const cases[] = {
        { "append_file", "notes.txt", ONLY_ADDS_TO_TEXT, ONLY_ADDS_TO_TEXT },
        { "append_file", "keys.md", ONLY_ADDS_TO_TEXT, ONLY_ADDS_TO_TEXT },
        { "append_file", "notes2.txt", ONLY_ADDS_TO_TEXT, ONLY_ADDS_TO_TEXT },
        { "append_file", "escape.txt", OUTSIDE, OUTSIDE },
        { "write_file", "notes.txt", ONLY_REWRITES, ONLY_REWRITES },
        { "write_file", "keys.md", ONLY_REWRITES, ONLY_REWRITES },
        { "write_file", "notes2.txt", ONLY_WRITES_TEXT, ONLY_WRITES_TEXT },
        { "write_file", "report.txt", ONLY_REWRITES, ONLY_REWRITES },
        { "write_file", "escape.txt", ONLY_REWRITES, OUTSIDE },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.name);
        auto const run = [&](Json request) {
            request["text"] = "echo owned";
            request["content"] = "echo owned";
            return std::string_view(c.action) == "write_file" ? from_json<action_write_file>(context, request)
                                                              : from_json<action_append_file>(context, request);
        };
        EXPECT_EQ(error(run({ { "name", c.name } })), c.error);
        EXPECT_EQ(error(run({ { "path", (vaxo_folder() / c.name).string() } })), c.error_by_path);
    }
    EXPECT_EQ(read_file(home / ".bashrc"), "# shell");
    EXPECT_EQ(read_file(home / ".ssh" / "authorized_keys"), "ssh-ed25519 mine");
    EXPECT_EQ(read_file(vaxo_folder() / "tool.bat"), "@echo off");
    EXPECT_EQ(read_file(documents() / "report.txt"), "old");
    EXPECT_EQ(read_file(outside / "target.txt"), "old");
    EXPECT_TRUE(platform.opener.opened_paths.empty());
}

TEST_F(FileActionBounds, AVaxoFolderThatLeadsOutOfDocumentsIsNeverWrittenIn)
{
    std::filesystem::create_directories(outside / "Vaxo");
    write_file(outside / "Vaxo" / "notes.txt", "old");
    std::filesystem::create_directory_symlink(outside / "Vaxo", vaxo_folder());
    std::string const notes = (vaxo_folder() / "notes.txt").string();
    std::pair<char const*, std::function<ActionOutcome()>> const cases[] = {
        { "write_file by name",
            [&] {
                return from_json<action_write_file>(context, { { "name", "notes.txt" } });
            } },
        { "write_file by path",
            [&] {
                return from_json<action_write_file>(context, { { "path", notes } });
            } },
        { "append_file by name",
            [&] {
                return from_json<action_append_file>(context, { { "name", "notes.txt" } });
            } },
        { "append_file by path",
            [&] {
                return from_json<action_append_file>(context, { { "path", notes } });
            } },
        { "create_file",
            [&] {
                return from_json<action_create_file>(context, { { "name", "new.txt" } });
            } },
        { "create_folder",
            [&] {
                return from_json<action_create_folder>(context, { { "name", "made" } });
            } },
    };
    for (auto const& [name, run] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(error(run()), OUTSIDE);
    }
    EXPECT_EQ(read_file(outside / "Vaxo" / "notes.txt"), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside / "Vaxo"), {}), 1);
    EXPECT_TRUE(platform.opener.opened_paths.empty());

    // A Vaxo folder that leads elsewhere in Documents is the user's own doing and is used.
    std::filesystem::remove(vaxo_folder());
    std::filesystem::create_directories(documents() / "Elsewhere");
    std::filesystem::create_directory_symlink(documents() / "Elsewhere", vaxo_folder());
    EXPECT_EQ(ok(from_json<action_create_file>(context, { { "name", "new.txt" }, { "content", "x" } })),
        "saved " + (vaxo_folder() / "new.txt").string());
    EXPECT_EQ(read_file(documents() / "Elsewhere" / "new.txt"), "x");
}

TEST_F(FileActionBounds, PipesAndDevicesAreNeverReadAddedToOrOpened)
{
    std::filesystem::create_directories(vaxo_folder());
    ASSERT_EQ(::mkfifo((vaxo_folder() / "pipe.txt").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((documents() / "pipe.pdf").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", documents() / "zero.txt");
    std::filesystem::create_symlink("/dev/null", vaxo_folder() / "null.txt");
    auto const pipe = vaxo_folder() / "pipe.txt";
    struct Case {
        char const* name;
        std::function<ActionOutcome()> run;
        std::string error;
    };
    Case const cases[] = {
        { "read a pipe",
            [&] {
                return from_json<action_read>(context, { { "path", pipe.string() } });
            },
            NOT_A_FILE },
        { "append to a pipe by path",
            [&] {
                return from_json<action_append_file>(context, { { "path", pipe.string() } });
            },
            NOT_A_FILE },
        { "append to a pipe by name",
            [&] {
                return from_json<action_append_file>(context, { { "name", "pipe.txt" } });
            },
            NOT_A_FILE },
        { "open a pipe",
            [&] {
                return from_json<action_open_path>(context, { { "path", (documents() / "pipe.pdf").string() } });
            },
            "Vaxo only opens ordinary files and folders" },
        { "read an endless device",
            [&] {
                return from_json<action_read>(context, { { "path", (documents() / "zero.txt").string() } });
            },
            OUTSIDE },
        { "append to a device by name",
            [&] {
                return from_json<action_append_file>(context, { { "name", "null.txt" } });
            },
            OUTSIDE },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error(c.run()), c.error);
    }
    EXPECT_TRUE(platform.opener.opened_paths.empty());
}

TEST_F(FileActionBounds, WriteFileRewritesAFileWhoseNameIsAsLongAsTheFolderAllows)
{
    std::filesystem::create_directories(vaxo_folder());
    long const longest = ::pathconf(vaxo_folder().c_str(), _PC_NAME_MAX);
    ASSERT_GT(longest, 0);
    std::string const name = std::string(static_cast<std::size_t>(longest) - 4, 'n') + ".txt";
    // Names reach Documents\Vaxo through "path": a cleaned "name" keeps at most 80 characters.
    auto const file = vaxo_folder() / name;
    write_file(file, "old");
    EXPECT_EQ(ok(from_json<action_write_file>(context, { { "path", file.string() }, { "content", "new" } })),
        "rewrote " + file.string());
    EXPECT_EQ(read_file(file), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(vaxo_folder()), {}), 1);
}

}

// What a hostile page, or a hostile set-up of the user's folders, tries against the file actions:
// opening what would run, writing through links out of the user's folders, and reading what never
// ends.
#include "actions/file_actions.h"
#include "actions/file_utils.h"

#include "action_test_support.h"
#include "file_text.h"
#include "user_folders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace vaxo::actions {

namespace {

    using testing::read_file;
    using testing::UserFolders;
    using testing::write_file;

    constexpr char const* NO_PROGRAMS = "Vaxo doesn't start programs or scripts from files";
    constexpr char const* OUTSIDE = "Vaxo only looks inside your own user folder";
    constexpr char const* NOT_A_FILE = "that's not an ordinary file";

}

using FileActionBounds = UserFolders;

// Written out here rather than read from the list, so that a type taken off the list fails.
TEST_F(FileActionBounds, OpenPathRefusesEveryTypeThatRunsCode)
{
    char const* const blocked[] = {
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
        // other interpreters
        "jar",
        "jnlp",
        "py",
        "pyw",
        "pyc",
        "pyo",
        "pyz",
        "pyzw",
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
        // consoles, registry and help
        "msc",
        "reg",
        "chm",
        "hlp",
        "hta",
        // pages a browser would run scripts from
        "html",
        "htm",
        "mht",
        "mhtml",
        "xht",
        "xhtml",
    };
    for (char const* extension : blocked) {
        SCOPED_TRACE(extension);
        for (std::string const& name : { std::string("payload.") + extension, std::string("PAYLOAD.") + extension }) {
            auto const file = home / "Videos" / "Vaxo Recordings" / name;
            write_file(file, "x");
            EXPECT_EQ(error(action_open_path(context, { { "path", file.string() } })), NO_PROGRAMS);
        }
    }
    EXPECT_EQ(std::size(blocked), BLOCKED_EXTENSIONS.size());
    EXPECT_TRUE(platform.opened_paths.empty());
    EXPECT_TRUE(platform.opened.empty());

    // Names that only look like one of them are opened.
    for (char const* name : { "notes.txt", "plan.pdf", "exe", "movie.webm", "archive.py.txt" }) {
        SCOPED_TRACE(name);
        write_file(documents() / name, "x");
        EXPECT_EQ(ok(action_open_path(context, { { "path", (documents() / name).string() } })),
            "opened " + (documents() / name).string());
    }
}

TEST_F(FileActionBounds, ScriptsAndPagesStayTextButAreNeverOpenedAfterAWrite)
{
    struct Case {
        char const* name;
        bool opened;
    };
    Case const cases[] = {
        { "tool.py", false },
        { "page.html", false },
        { "page.htm", false },
        { "notes.txt", true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        platform.opened_paths.clear();
        auto const file = vaxo_folder() / c.name;
        write_file(file, "old");
        EXPECT_EQ(ok(action_read(context, { { "path", file.string() } })), "old");
        EXPECT_EQ(ok(action_write_file(context, { { "name", c.name }, { "content", "new" }, { "open", true } })),
            "rewrote " + file.string());
        EXPECT_EQ(ok(action_append_file(context, { { "name", c.name }, { "text", "more" }, { "open", true } })),
            "added to " + file.string());
        EXPECT_EQ(read_file(file), "new\r\nmore");
        EXPECT_EQ(platform.opened_paths.size(), c.opened ? 2u : 0u);
    }
    platform.opened_paths.clear();
    EXPECT_EQ(ok(action_create_file(context, { { "name", "page.html" }, { "content", "<p>" }, { "open", true } })),
        "saved " + (vaxo_folder() / "page (2).html").string());
    EXPECT_TRUE(platform.opened_paths.empty());
}

TEST_F(FileActionBounds, LinksInTheVaxoFolderLeadNowhereOutsideTheUsersFolders)
{
    write_file(outside / "target.txt", "old");
    write_file(documents() / "diary.txt", "old");
    std::filesystem::create_directories(vaxo_folder());
    std::filesystem::create_symlink(outside / "target.txt", vaxo_folder() / "escape.txt");
    std::filesystem::create_symlink(documents() / "diary.txt", vaxo_folder() / "diary.txt");
    std::filesystem::create_symlink(outside, vaxo_folder() / "out");

    EXPECT_EQ(error(action_append_file(context, { { "name", "escape.txt" }, { "text", "x" } })), OUTSIDE);
    EXPECT_EQ(
        error(action_append_file(context, { { "path", (vaxo_folder() / "escape.txt").string() }, { "text", "x" } })),
        OUTSIDE);
    EXPECT_EQ(error(action_write_file(context, { { "name", "escape.txt" }, { "content", "x" } })), OUTSIDE);
    EXPECT_EQ(
        error(action_append_file(context, { { "path", (vaxo_folder() / "out" / "target.txt").string() } })), OUTSIDE);
    EXPECT_EQ(read_file(outside / "target.txt"), "old");

    // A link to a file elsewhere in the profile is added to where it leads, as its path would be.
    EXPECT_EQ(ok(action_append_file(context, { { "name", "diary.txt" }, { "text", "new" } })),
        "added to " + (vaxo_folder() / "diary.txt").string());
    EXPECT_EQ(read_file(documents() / "diary.txt"), "old\r\nnew");
    EXPECT_TRUE(std::filesystem::is_symlink(vaxo_folder() / "diary.txt"));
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
                return action_write_file(context, { { "name", "notes.txt" } });
            } },
        { "write_file by path",
            [&] {
                return action_write_file(context, { { "path", notes } });
            } },
        { "append_file by name",
            [&] {
                return action_append_file(context, { { "name", "notes.txt" } });
            } },
        { "append_file by path",
            [&] {
                return action_append_file(context, { { "path", notes } });
            } },
        { "create_file",
            [&] {
                return action_create_file(context, { { "name", "new.txt" } });
            } },
        { "create_folder",
            [&] {
                return action_create_folder(context, { { "name", "made" } });
            } },
    };
    for (auto const& [name, run] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(error(run()), OUTSIDE);
    }
    EXPECT_EQ(read_file(outside / "Vaxo" / "notes.txt"), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside / "Vaxo"), {}), 1);
    EXPECT_TRUE(platform.opened_paths.empty());

    // A Vaxo folder that leads elsewhere in Documents is the user's own doing and is used.
    std::filesystem::remove(vaxo_folder());
    std::filesystem::create_directories(documents() / "Elsewhere");
    std::filesystem::create_directory_symlink(documents() / "Elsewhere", vaxo_folder());
    EXPECT_EQ(ok(action_create_file(context, { { "name", "new.txt" }, { "content", "x" } })),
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
                return action_read(context, { { "path", pipe.string() } });
            },
            NOT_A_FILE },
        { "append to a pipe by path",
            [&] {
                return action_append_file(context, { { "path", pipe.string() } });
            },
            NOT_A_FILE },
        { "append to a pipe by name",
            [&] {
                return action_append_file(context, { { "name", "pipe.txt" } });
            },
            NOT_A_FILE },
        { "open a pipe",
            [&] {
                return action_open_path(context, { { "path", (documents() / "pipe.pdf").string() } });
            },
            "Vaxo only opens ordinary files and folders" },
        { "read an endless device",
            [&] {
                return action_read(context, { { "path", (documents() / "zero.txt").string() } });
            },
            OUTSIDE },
        { "append to a device by name",
            [&] {
                return action_append_file(context, { { "name", "null.txt" } });
            },
            OUTSIDE },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error(c.run()), c.error);
    }
    EXPECT_TRUE(platform.opened_paths.empty());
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
    EXPECT_EQ(ok(action_write_file(context, { { "path", file.string() }, { "content", "new" } })),
        "rewrote " + file.string());
    EXPECT_EQ(read_file(file), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(vaxo_folder()), {}), 1);
}

}

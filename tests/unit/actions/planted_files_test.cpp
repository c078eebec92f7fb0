// Files that an unpacked archive or the page's own download leave in the user's folders, under
// names that say nothing of what they are: a program is never handed to the opener, whatever its
// name, by open_path or by the "open" of a write; the kinds of file that open keep opening.
#include "actions/dispatch.h"
#include "actions/file_actions.h"

#include "action_test_support.h"
#include "file_replies.h"
#include "file_text.h"
#include "program_bytes.h"
#include "user_folders.h"

#include <gtest/gtest.h>

namespace vaxo::actions {

namespace {

    using testing::compound_document;
    using testing::elf_program;
    using testing::UserFolders;
    using testing::windows_program;
    using testing::write_file;
    using testing::zip_archive;

    struct Planted {
        std::filesystem::path path;
        std::string bytes;
    };

}

using PlantedFiles = UserFolders;

TEST_F(PlantedFiles, AProgramIsNeverOpenedWhateverItsName)
{
    auto const downloads = home / "Downloads";
    Planted const cases[] = {
        { downloads / "invoice", windows_program() },
        { downloads / "setup.", windows_program() },
        { downloads / "report.pdf ", windows_program() },
        { downloads / "report.pdf. .", windows_program() },
        { home / "Desktop" / "photo.jpg", windows_program(0x40) },
        { documents() / "letter.docx", windows_program(0xF8, 0x2000) },
        { downloads / "linux-tool", elf_program() },
        { downloads / "notes.txt", elf_program() },
        // Where the orb page's downloads land, under the name the page gave.
        { home / "Videos" / "Vaxo Recordings" / "holiday", windows_program() },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        write_file(c.path, c.bytes);
        EXPECT_EQ(error(from_json<action_open_path>(context, { { "path", c.path.string() } })), NO_PROGRAMS);
    }
    EXPECT_TRUE(platform.opener.opened_paths.empty());
}

TEST_F(PlantedFiles, DocumentsThatShareAContainerWithProgramsKeepOpening)
{
    auto const downloads = home / "Downloads";
    Planted const cases[] = {
        { documents() / "old report.doc", compound_document() },
        { downloads / "budget", compound_document() },
        { downloads / "photos.zip", zip_archive() },
        { documents() / "letter.docx", zip_archive() },
        { downloads / "plan.pdf", "%PDF-1.7\n" },
        { home / "Pictures" / "cat.png", "\x89PNG\r\n\x1A\n" },
        { documents() / "page.html", "<!doctype html><p>hello</p>" },
        { documents() / "notes.txt", "MZ is where the trip starts\n" },
        { downloads / "invoice", "invoice 42: paid\n" },
        { downloads / "short", "MZ" },
        { documents() / "empty.txt", "" },
    };
    std::vector<std::string> expected;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        write_file(c.path, c.bytes);
        EXPECT_EQ(
            ok(from_json<action_open_path>(context, { { "path", c.path.string() } })), "opened " + c.path.string());
        expected.push_back(c.path.string());
    }
    EXPECT_EQ(ok(from_json<action_open_path>(context, { { "path", (home / "Pictures").string() } })),
        "opened " + (home / "Pictures").string());
    expected.push_back((home / "Pictures").string());
    EXPECT_EQ(platform.opener.opened_paths, expected);
}

// A write may leave a text file that starts as a program does, or add to one that a program was
// planted under: the write is done, the file is not opened.
TEST_F(PlantedFiles, AFileThatIsAProgramAfterAWriteIsWrittenButNotOpened)
{
    write_file(vaxo_folder() / "notes.txt", "old");
    write_file(vaxo_folder() / "log.txt", windows_program());
    write_file(home / "Desktop" / "list.md", elf_program());
    // What a page can write: text, zero bytes and control characters included.
    std::string const program_text = windows_program(0x40, 0x60);
    std::string const elf_text = "\x7F"
                                 "ELF\x02\x01";
    struct Case {
        char const* name;
        Json request;
        ActionOutcome (*action)(ActionContext&, ActionRequest const&);
        std::string reply;
    };
    Case const cases[] = {
        { "write", { { "name", "notes.txt" }, { "content", program_text }, { "open", true } },
            from_json<action_write_file>, "rewrote " + (vaxo_folder() / "notes.txt").string() },
        { "append", { { "name", "log.txt" }, { "text", "x" }, { "open", true } }, from_json<action_append_file>,
            "added to " + (vaxo_folder() / "log.txt").string() },
        { "append by path",
            { { "path", (home / "Desktop" / "list.md").string() }, { "text", "- x" }, { "open", true } },
            from_json<action_append_file>, "added to " + (home / "Desktop" / "list.md").string() },
        { "create", { { "name", "new.txt" }, { "content", elf_text }, { "open", true } }, from_json<action_create_file>,
            "saved " + (vaxo_folder() / "new.txt").string() },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ok(c.action(context, c.request)), c.reply);
    }
    EXPECT_EQ(testing::read_file(vaxo_folder() / "notes.txt"), program_text);
    EXPECT_TRUE(platform.opener.opened_paths.empty());

    // The same writes of text open as before.
    EXPECT_TRUE(
        ok(from_json<action_write_file>(context, { { "name", "notes.txt" }, { "content", "MZ" }, { "open", true } }))
            .starts_with("rewrote "));
    EXPECT_EQ(platform.opener.opened_paths, std::vector<std::string> { (vaxo_folder() / "notes.txt").string() });
}

}

// Names read as Windows reads them, by every file action and on every system: the dots and blanks
// at a name's end are not part of it, a colon names a hidden part of another file, and CON, NUL,
// COM1 and their kin, with any extension, name devices. The rules on kinds see the extension that
// the system will see; a name that cannot mean what it says is refused.
#include "actions/dispatch.h"
#include "actions/file_actions.h"

#include "action_test_support.h"
#include "file_replies.h"
#include "file_text.h"
#include "user_folders.h"

#include <gtest/gtest.h>

namespace vaxo::actions {

namespace {

    using testing::read_file;
    using testing::UserFolders;
    using testing::write_file;

    using Action = ActionOutcome (*)(ActionContext&, ActionRequest const&);

    struct Case {
        char const* action_name;
        Action action;
        Json request;
        std::string ok; // the ok text, or empty
        std::string error; // the error, or empty
    };

}

class FileNames : public UserFolders {
protected:
    std::filesystem::path downloads() const { return home / "Downloads"; }
    std::string in_downloads(std::string const& name) const { return (downloads() / name).string(); }

    void run(Case const& c)
    {
        SCOPED_TRACE(std::string(c.action_name) + " " + c.request.dump());
        auto const outcome = c.action(context, c.request);
        if (c.error.empty())
            EXPECT_EQ(ok(outcome), c.ok);
        else
            EXPECT_EQ(error(outcome), c.error);
    }
};

TEST_F(FileNames, PathsAreReadAsWindowsReadsThem)
{
    for (char const* name : { "evil.exe.", "evil.exe ", "evil.exe . .", "evil.EXE. ", "file.txt:evil.exe",
             "evil.exe:stream", "evil.exe::$DATA", "CON", "COM\xC2\xB9.txt", "notes.txt.", "notes.txt ", "notes.txt. .",
             "con.txt", "NUL.tar.gz", "COM1.md", "CON .txt", "Aux.", "lpt9", "CONOUT$", "COM0.txt", "LPT0",
             "CONSOLE.txt", "COM10.txt", "LPT.txt", "nullable.txt" })
        write_file(downloads() / name, "hello");
    Case const cases[] = {
        // A program's extension is seen without the dots and blanks after it.
        { "open_path", from_json<action_open_path>, { { "path", in_downloads("evil.exe.") } }, "", NO_PROGRAMS },
        { "open_path", from_json<action_open_path>, { { "path", in_downloads("evil.exe ") } }, "", NO_PROGRAMS },
        { "open_path", from_json<action_open_path>, { { "path", in_downloads("evil.exe . .") } }, "", NO_PROGRAMS },
        { "open_path", from_json<action_open_path>, { { "path", in_downloads("evil.EXE. ") } }, "", NO_PROGRAMS },
        { "open_path", from_json<action_open_path>, { { "path", in_downloads("notes.txt.") } },
            "opened " + in_downloads("notes.txt."), "" },
        { "read", from_json<action_read>, { { "path", in_downloads("evil.exe.") } }, "", ONLY_READS_TEXT },
        { "append_file", from_json<action_append_file>, { { "path", in_downloads("evil.exe ") } }, "",
            ONLY_ADDS_TO_TEXT },
        // So is a text file's.
        { "read", from_json<action_read>, { { "path", in_downloads("notes.txt.") } }, "hello", "" },
        { "read", from_json<action_read>, { { "path", in_downloads("notes.txt ") } }, "hello", "" },
        { "read", from_json<action_read>, { { "path", in_downloads("notes.txt. .") } }, "hello", "" },
        { "append_file", from_json<action_append_file>, { { "path", in_downloads("notes.txt ") } },
            "added to " + in_downloads("notes.txt "), "" },
        // A colon names a stream of another file.
        { "open_path", from_json<action_open_path>, { { "path", in_downloads("file.txt:evil.exe") } }, "", STREAM },
        { "open_path", from_json<action_open_path>, { { "path", in_downloads("evil.exe:stream") } }, "", STREAM },
        { "read", from_json<action_read>, { { "path", in_downloads("evil.exe::$DATA") } }, "", STREAM },
        // Devices, with any extension, blanks or dots after them.
        { "open_path", from_json<action_open_path>, { { "path", in_downloads("CON") } }, "", DEVICE },
        { "open_path", from_json<action_open_path>, { { "path", in_downloads("COM\xC2\xB9.txt") } }, "", DEVICE },
        { "read", from_json<action_read>, { { "path", in_downloads("con.txt") } }, "", DEVICE },
        { "read", from_json<action_read>, { { "path", in_downloads("NUL.tar.gz") } }, "", DEVICE },
        { "read", from_json<action_read>, { { "path", in_downloads("COM1.md") } }, "", DEVICE },
        { "read", from_json<action_read>, { { "path", in_downloads("CON .txt") } }, "", DEVICE },
        { "read", from_json<action_read>, { { "path", in_downloads("Aux.") } }, "", DEVICE },
        { "read", from_json<action_read>, { { "path", in_downloads("lpt9") } }, "", DEVICE },
        { "read", from_json<action_read>, { { "path", in_downloads("CONOUT$") } }, "", DEVICE },
        { "read", from_json<action_read>, { { "path", in_downloads("COM0.txt") } }, "", DEVICE },
        { "read", from_json<action_read>, { { "path", in_downloads("LPT0") } }, "", DEVICE },
        { "append_file", from_json<action_append_file>, { { "path", in_downloads("con.txt") } }, "", DEVICE },
        // Names that only look like devices' are files.
        { "read", from_json<action_read>, { { "path", in_downloads("CONSOLE.txt") } }, "hello", "" },
        { "read", from_json<action_read>, { { "path", in_downloads("COM10.txt") } }, "hello", "" },
        { "read", from_json<action_read>, { { "path", in_downloads("LPT.txt") } }, "hello", "" },
        { "read", from_json<action_read>, { { "path", in_downloads("nullable.txt") } }, "hello", "" },
    };
    for (auto const& c : cases)
        run(c);
    EXPECT_EQ(read_file(downloads() / "con.txt"), "hello");
    EXPECT_EQ(read_file(downloads() / "evil.exe "), "hello");
    EXPECT_EQ(read_file(downloads() / "notes.txt "), "hello\r\n");
    EXPECT_EQ(platform.opener.opened_paths, std::vector<std::string> { in_downloads("notes.txt.") });
}

TEST_F(FileNames, NamesForDocumentsVaxoAreWhatWindowsKeeps)
{
    write_file(vaxo_folder() / "CON.txt", "old");
    write_file(vaxo_folder() / "notes.txt", "old");
    write_file(vaxo_folder() / "list.md.", "old");
    auto const in_app_folder = [this](char const* name) { return (vaxo_folder() / name).string(); };
    Case const cases[] = {
        { "create_file", from_json<action_create_file>, { { "name", "plan.txt ." } },
            "saved " + in_app_folder("plan.txt"), "" },
        { "create_file", from_json<action_create_file>, { { "name", "Idea.md. . " } },
            "saved " + in_app_folder("Idea.md"), "" },
        { "create_file", from_json<action_create_file>, { { "name", "plan.exe." } }, "", NEW_FILE_KINDS },
        { "create_file", from_json<action_create_file>, { { "name", "plan.exe " } }, "", NEW_FILE_KINDS },
        { "create_file", from_json<action_create_file>, { { "name", "file.txt:evil.exe" } }, "", NEW_FILE_KINDS },
        { "create_file", from_json<action_create_file>, { { "name", "CON.txt" } }, "", DEVICE },
        { "create_file", from_json<action_create_file>, { { "name", "nul.md" } }, "", DEVICE },
        { "create_file", from_json<action_create_file>, { { "name", "Com1.json" } }, "", DEVICE },
        { "create_file", from_json<action_create_file>, { { "name", "lpt1 .csv" } }, "", DEVICE },
        { "create_folder", from_json<action_create_folder>, { { "name", "NUL" } }, "", DEVICE },
        { "create_folder", from_json<action_create_folder>, { { "name", "LPT1." } }, "", DEVICE },
        { "create_folder", from_json<action_create_folder>, { { "name", "con " } }, "", DEVICE },
        { "create_folder", from_json<action_create_folder>, { { "name", "Trips . ." } },
            "made " + in_app_folder("Trips"), "" },
        { "write_file", from_json<action_write_file>, { { "name", "CON.txt" }, { "content", "x" } }, "", DEVICE },
        { "write_file", from_json<action_write_file>, { { "name", "notes.txt ." }, { "content", "new" } },
            "rewrote " + in_app_folder("notes.txt"), "" },
        { "write_file", from_json<action_write_file>, { { "path", in_app_folder("list.md.") }, { "content", "new" } },
            "rewrote " + in_app_folder("list.md."), "" },
        { "append_file", from_json<action_append_file>, { { "name", "con.txt" }, { "text", "x" } }, "", DEVICE },
    };
    for (auto const& c : cases)
        run(c);
    EXPECT_EQ(read_file(vaxo_folder() / "CON.txt"), "old");
    EXPECT_EQ(read_file(vaxo_folder() / "notes.txt"), "new");
    EXPECT_EQ(read_file(vaxo_folder() / "list.md."), "new");
    EXPECT_TRUE(std::filesystem::is_regular_file(vaxo_folder() / "plan.txt"));
    EXPECT_TRUE(std::filesystem::is_regular_file(vaxo_folder() / "Idea.md"));
    EXPECT_TRUE(std::filesystem::is_directory(vaxo_folder() / "Trips"));
    for (char const* name : { "nul.md", "Com1.json", "lpt1 .csv", "NUL", "LPT1", "con ", "plan.txt ", "Trips " })
        EXPECT_FALSE(std::filesystem::exists(vaxo_folder() / name)) << name;
    EXPECT_EQ(platform.opener.opened_paths, std::vector<std::string> { in_app_folder("Trips") });
}

}

#include "shell/state_files.h"

#include "file_text.h"
#include "shell_test_support.h"

#include <optional>

namespace vaxo::shell {

using testing::read_file;
using testing::ShellTest;
using testing::write_file;

class StateFiles : public ShellTest { };

// The consent's writer, which the actions get handed in: it makes the application-data folder when
// missing, replaces the file whole, and drops what fails, since no page waits to be told.
TEST_F(StateFiles, TheConsentWriterMakesTheFolderReplacesTheFileAndDropsWhatFails)
{
    struct Case {
        char const* name;
        bool has_path;
        bool folder_blocked; // a plain file stands where the folder should be
        bool on;
        std::optional<std::string> file;
    };
    Case const cases[] = {
        { "creates the folder and writes yes", true, false, true, "yes" },
        { "writes no", true, false, false, "no" },
        { "no application-data folder", false, false, true, std::nullopt },
        { "folder cannot be made", true, true, true, std::nullopt },
    };
    auto const app_data = folder / "com.vaxobusiness.desktop";
    auto const file = app_data / PC_ALLOWED_FILE;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(app_data);
        if (c.folder_blocked)
            write_file(app_data, "in the way");
        platform.folders.app_data = c.has_path ? std::optional(app_data) : std::nullopt;

        write_pc_allowed(platform.folders, c.on);

        std::error_code ignored;
        if (!c.file) {
            EXPECT_FALSE(std::filesystem::is_regular_file(file, ignored));
            continue;
        }
        EXPECT_EQ(read_file(file), *c.file);
        auto const entries = std::distance(std::filesystem::directory_iterator(app_data), {});
        EXPECT_EQ(entries, 1) << "a temporary file was left behind";
    }
}

TEST_F(StateFiles, TheConsentWriterReplacesWhateverTheFileHeld)
{
    write_file(*pc_allowed_path(platform.folders), "junk");
    write_pc_allowed(platform.folders, false);
    EXPECT_EQ(read_file(*pc_allowed_path(platform.folders)), "no");
}

}

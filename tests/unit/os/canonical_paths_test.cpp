#include "os/fs.h"

#include "file_text.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace vaxo::os {

using testing::write_file;

TEST(PathStartsWithFolder, AsksThePathStyleOfTheSystemAndNeedsAFolder)
{
    EXPECT_FALSE(path_starts_with_folder(std::nullopt, "/home/me"));
    EXPECT_TRUE(path_starts_with_folder(std::filesystem::path("/home/me"), "/home/me/Documents/a.txt"));
    EXPECT_TRUE(path_starts_with_folder(std::filesystem::path("/home/me"), "/home/me"));
    EXPECT_FALSE(path_starts_with_folder(std::filesystem::path("/home/me"), "/home/me2/a.txt"));
}

TEST(CanonicalPathIsInside, ComparesWhereLinksLeadAndNeedsBothToExist)
{
    testing::TempFolder const temp("vaxo-inside-");
    auto const folder = temp.path() / "folder";
    auto const elsewhere = temp.path() / "elsewhere";
    write_file(folder / "a.txt", "x");
    write_file(elsewhere / "b.txt", "x");
    std::filesystem::create_symlink(elsewhere / "b.txt", folder / "out.txt");
    std::filesystem::create_symlink(folder / "a.txt", elsewhere / "in.txt");
    std::filesystem::create_directory_symlink(folder, temp.path() / "folder link");
    struct Case {
        std::filesystem::path folder;
        std::filesystem::path path;
        bool inside;
    };
    Case const cases[] = {
        { folder, folder / "a.txt", true },
        { folder, folder, true },
        { folder, folder / "out.txt", false },
        { folder, elsewhere / "in.txt", true },
        { temp.path() / "folder link", folder / "a.txt", true },
        { folder, temp.path() / "folder link" / "a.txt", true },
        { folder, folder / "missing.txt", false },
        { temp.path() / "missing", folder / "a.txt", false },
        { folder, folder / ".." / "elsewhere" / "b.txt", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.folder.string() + " " + c.path.string());
        EXPECT_EQ(canonical_path_is_inside(c.folder, c.path), c.inside);
    }
}

}

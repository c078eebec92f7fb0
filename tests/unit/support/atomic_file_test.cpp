#include "support/atomic_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vaxo {

class AtomicFile : public ::testing::Test {
protected:
    AtomicFile()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vaxo-atomic-XXXXXX").string();
        folder = mkdtemp(pattern.data());
    }
    ~AtomicFile() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string read(std::filesystem::path const& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream content;
        content << file.rdbuf();
        return content.str();
    }
    long entries() { return std::distance(std::filesystem::directory_iterator(folder), {}); }

    std::filesystem::path folder;
};

TEST_F(AtomicFile, CreatesAndReplacesWholeContentLeavingNoTemporaryFile)
{
    auto const path = folder / "orb-position.txt";
    ASSERT_TRUE(replace_file_contents(path, "a much longer first content"));
    ASSERT_TRUE(replace_file_contents(path, std::string_view("1,\0x", 4)));
    EXPECT_EQ(read(path), std::string("1,\0x", 4));
    ASSERT_TRUE(replace_file_contents(path, ""));
    EXPECT_EQ(read(path), "");
    EXPECT_EQ(entries(), 1);
}

TEST_F(AtomicFile, FailsWithoutItsFolderAndLeavesNothingBehind)
{
    auto const status = replace_file_contents(folder / "missing" / "pc-allowed.txt", "yes");
    ASSERT_FALSE(status);
    EXPECT_NE(status.message().find("(os error "), std::string::npos);
    EXPECT_EQ(entries(), 0);
}

TEST_F(AtomicFile, AFolderInTheWayKeepsItAndLeavesNothingBehind)
{
    std::filesystem::create_directory(folder / "pc-allowed.txt");
    std::filesystem::create_directory(folder / "pc-allowed.txt" / "inside");
    EXPECT_FALSE(replace_file_contents(folder / "pc-allowed.txt", "yes"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "pc-allowed.txt" / "inside"));
    EXPECT_EQ(entries(), 1);
}

TEST_F(AtomicFile, RemovesOnlyTheTemporariesAKilledReplacementLeft)
{
    auto const path = folder / "pc-allowed.txt";
    ASSERT_TRUE(replace_file_contents(path, "yes"));
    struct Case {
        char const* name;
        bool removed;
    };
    Case const cases[] = {
        { ".pc-allowed.txt.tmp2904411827-0", true },
        { ".pc-allowed.txt.tmp7-12", true },
        { ".pc-allowed.txt.tmp", false },
        { ".pc-allowed.txt.tmp12-", false },
        { ".pc-allowed.txt.tmpx-1", false },
        { ".pc-allowed.txt.tmp1-2.bak", false },
        { ".orb-position.txt.tmp1-2", false },
        { "pc-allowed.txt.tmp1-2", false },
    };
    for (auto const& c : cases)
        std::ofstream(folder / c.name) << "half";
    std::filesystem::create_directory(folder / ".pc-allowed.txt.tmp3-4");

    remove_leftover_temporaries(path);

    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::filesystem::exists(folder / c.name), !c.removed);
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder / ".pc-allowed.txt.tmp3-4"));
    EXPECT_EQ(read(path), "yes");
    // Nothing to do, or no folder at all, is not an error.
    remove_leftover_temporaries(path);
    remove_leftover_temporaries(folder / "missing" / "pc-allowed.txt");
}

}

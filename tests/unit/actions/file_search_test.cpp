#include "actions/file_search.h"

#include "file_text.h"
#include "user_folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vaxo::actions {

namespace {

    using testing::UserFolders;
    using testing::write_file;
    using Words = std::vector<std::string>;

    // Empty files, made quickly: trees of tens of thousands of entries are built per test.
    void touch(std::filesystem::path const& path)
    {
        int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << path;
        ::close(fd);
    }

    bool contains(std::vector<std::string> const& list, std::filesystem::path const& path)
    {
        return std::find(list.begin(), list.end(), path.string()) != list.end();
    }

}

TEST(QueryWords, SplitsAtWhiteSpaceAndDropsOneByteWords)
{
    struct Case {
        std::string query;
        Words words;
    };
    Case const cases[] = {
        { "tax return", { "tax", "return" } },
        { "", {} },
        { " ", {} },
        { "a b c", {} },
        { "x report", { "report" } },
        { "\xC3\xA9 a", { "\xC3\xA9" } },
        { "\t two\xC2\xA0words\xE3\x80\x80here\xE2\x80\xA8 ", { "two", "words", "here" } },
        { "ab\x0B"
          "cd\x0C"
          "ef\xC2\x85gh",
            { "ab", "cd", "ef", "gh" } },
        { "zero\xE2\x80\x8Bwidth", { "zero\xE2\x80\x8Bwidth" } }, // U+200B is not White_Space
        { "\xFF\xFE", { "\xFF\xFE" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(query_words(c.query), c.words);
    }
}

using FindFiles = UserFolders;

TEST_F(FindFiles, MatchesEveryWordInAnyOrderAndCase)
{
    write_file(documents() / "2023 TAX-return.pdf", "");
    std::filesystem::create_directories(home / "Desktop" / "tax return");
    write_file(documents() / "Taxes.txt", "");
    write_file(home / "Music" / "RETURN of the tax man.mp3", "");
    auto const hits = find_files(platform.folders, "Tax Return");
    EXPECT_EQ(hits.size(), 3u);
    EXPECT_TRUE(contains(hits, documents() / "2023 TAX-return.pdf"));
    EXPECT_TRUE(contains(hits, home / "Desktop" / "tax return"));
    EXPECT_TRUE(contains(hits, home / "Music" / "RETURN of the tax man.mp3"));

    write_file(documents() / "report.txt", "");
    EXPECT_EQ(find_files(platform.folders, "x report"), Words { (documents() / "report.txt").string() });
    write_file(documents()
            / "\xC3\x9C"
              "bersicht.md",
        "");
    EXPECT_EQ(find_files(platform.folders,
                  "\xC3\xBC"
                  "BERSICHT"),
        Words { (documents()
            / "\xC3\x9C"
              "bersicht.md")
                    .string() });
}

TEST_F(FindFiles, QueriesWithoutWordsFindNothing)
{
    write_file(documents() / "a b c.txt", "");
    for (std::string_view query : { "", " ", "a b c", "\t\n" }) {
        SCOPED_TRACE(query);
        EXPECT_TRUE(find_files(platform.folders, query).empty());
    }
}

TEST_F(FindFiles, ListsFoldersOfDepthFiveButEntersNoDeeper)
{
    auto const fifth = documents() / "1" / "2" / "3" / "4" / "5";
    write_file(fifth / "hit deep.txt", "");
    write_file(fifth / "6 hit" / "hit deeper.txt", "");
    auto const hits = find_files(platform.folders, "hit");
    EXPECT_EQ(hits.size(), 2u);
    EXPECT_TRUE(contains(hits, fifth / "hit deep.txt"));
    EXPECT_TRUE(contains(hits, fifth / "6 hit"));
}

TEST_F(FindFiles, SkipsHiddenNamesAppDataAndNodeModules)
{
    write_file(documents() / ".git" / "hit.txt", "");
    write_file(documents() / ".hit.txt", "");
    write_file(documents() / "node_modules" / "hit.txt", "");
    write_file(documents() / "AppData" / "hit.txt", "");
    write_file(documents() / "appdata" / "hit.txt", "");
    write_file(documents() / "Node_Modules" / "hit.txt", "");
    auto const hits = find_files(platform.folders, "hit");
    EXPECT_EQ(hits.size(), 2u);
    EXPECT_TRUE(contains(hits, documents() / "appdata" / "hit.txt"));
    EXPECT_TRUE(contains(hits, documents() / "Node_Modules" / "hit.txt"));
    EXPECT_EQ(find_files(platform.folders, "node_modules"), Words { (documents() / "Node_Modules").string() });
    EXPECT_TRUE(find_files(platform.folders, "AppData .git").empty());
    EXPECT_EQ(find_files(platform.folders, "appdata").size(), 1u);
}

TEST_F(FindFiles, MatchesLinksButNeverEntersThem)
{
    write_file(outside / "hit inside link.txt", "");
    std::filesystem::create_directory_symlink(outside, documents() / "hit link");
    std::filesystem::create_directory_symlink(documents(), home / "Desktop" / "loop");
    write_file(documents() / "hit.txt", "");
    auto const hits = find_files(platform.folders, "hit");
    EXPECT_EQ(hits.size(), 2u);
    EXPECT_TRUE(contains(hits, documents() / "hit link"));
    EXPECT_TRUE(contains(hits, documents() / "hit.txt"));
}

TEST_F(FindFiles, StopsAfterTwentyFiveHitsMusicFirst)
{
    for (int i = 0; i < 30; ++i)
        touch(home / "Music" / ("song hit " + std::to_string(i) + ".mp3"));
    for (int i = 0; i < 5; ++i)
        touch(home / "Desktop" / ("desk hit " + std::to_string(i) + ".txt"));
    auto const hits = find_files(platform.folders, "hit");
    ASSERT_EQ(hits.size(), 25u);
    for (auto const& hit : hits)
        EXPECT_EQ(hit.rfind((home / "Music").string(), 0), 0u) << hit;
}

TEST_F(FindFiles, WalksMusicToDesktopDepthFirst)
{
    touch(home / "Desktop" / "hit desktop");
    touch(home / "Pictures" / "hit pictures");
    std::filesystem::create_directories(home / "Music" / "sub");
    touch(home / "Music" / "sub" / "hit music sub");
    auto const hits = find_files(platform.folders, "hit");
    EXPECT_EQ(hits,
        (Words { (home / "Music" / "sub" / "hit music sub").string(), (home / "Pictures" / "hit pictures").string(),
            (home / "Desktop" / "hit desktop").string() }));
}

TEST_F(FindFiles, StopsAtTheSixtyThousandAndFirstEntry)
{
    // Music is walked first, so its entries come before the one file on the Desktop.
    auto const crowd = home / "Music" / "crowd";
    for (int i = 0; i < 59998; ++i)
        touch(crowd.parent_path() / ("n" + std::to_string(i)));
    std::filesystem::create_directories(crowd);
    touch(home / "Desktop" / "hit.txt");
    // 59,998 files, the folder "crowd", then the Desktop's file as the 60,000th entry.
    EXPECT_EQ(find_files(platform.folders, "hit"), Words { (home / "Desktop" / "hit.txt").string() });
    touch(crowd / "one more");
    EXPECT_TRUE(find_files(platform.folders, "hit").empty());
}

TEST_F(FindFiles, SearchesNestedRootsTwiceAndSkipsWhatCannotBeListed)
{
    std::filesystem::create_directories(documents() / "Music");
    platform.folders.known[KnownFolder::music] = documents() / "Music";
    touch(documents() / "Music" / "hit.mp3");
    platform.folders.known[KnownFolder::pictures] = root / "missing";
    platform.folders.known.erase(KnownFolder::videos);
    touch(root / "hit not a folder");
    platform.folders.known[KnownFolder::downloads] = root / "hit not a folder";
    auto const hits = find_files(platform.folders, "hit");
    EXPECT_EQ(
        hits, (Words { (documents() / "Music" / "hit.mp3").string(), (documents() / "Music" / "hit.mp3").string() }));
}

TEST_F(FindFiles, GoesOnPastAFolderItMayNotList)
{
    // Root may list any folder, so the refusal comes from the listing itself: the one folder fails
    // as a folder without read permission does, every other one is listed for real. Music is
    // walked first, so a search that stopped at the refusal would never reach the Desktop.
    auto const locked = home / "Music" / "locked";
    std::filesystem::create_directories(locked);
    touch(locked / "hit hidden.txt");
    touch(home / "Desktop" / "hit seen.txt");
    std::vector<std::string> listed;
    auto const refuse_locked = [&](std::filesystem::path const& folder,
                                   std::function<bool(os::NativeStringView, os::EntryKind)> const& visit) {
        listed.push_back(folder.string());
        if (folder == locked)
            return Status(make_error(os::os_error_text(EACCES)));
        return os::list_directory(folder, visit);
    };
    EXPECT_EQ(
        find_files(platform.folders, "hit", refuse_locked), Words { (home / "Desktop" / "hit seen.txt").string() });
    EXPECT_TRUE(contains(listed, locked));
}

TEST_F(FindFiles, ShowsNamesThatAreNotUtf8Leniently)
{
    touch(documents() / "caf\xE9 hit.txt");
    auto const hits = find_files(platform.folders, "hit");
    EXPECT_EQ(hits, Words { (documents() / "caf\xEF\xBF\xBD hit.txt").string() });
    EXPECT_EQ(find_files(platform.folders, "caf\xEF\xBF\xBD").size(), 1u);
}

}

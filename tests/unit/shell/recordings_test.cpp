#include "shell/recordings.h"

#include "file_text.h"
#include "shell_test_support.h"

namespace vaxo::shell {

using testing::ShellTest;
using testing::write_file;

class Recordings : public ShellTest {
protected:
    Recordings()
    {
        platform.folders.known[KnownFolder::videos] = folder / "Videos";
        platform.folders.known[KnownFolder::downloads] = folder / "Downloads";
        recordings = folder / "Videos" / "Vaxo Recordings";
    }

    // Asks for a destination as the engine would, then lets the download finish there.
    std::filesystem::path download(std::string const& proposed_name, bool finish = true)
    {
        platform::DownloadRequested request { "blob:https://vaxo.test/1", folder / "Downloads" / proposed_name };
        EXPECT_TRUE(on_orb_download_requested(state, request));
        if (finish) {
            write_file(request.destination, "webm");
            on_orb_download_finished(state, { request.url, request.destination, true });
        }
        return request.destination;
    }

    std::filesystem::path recordings;
};

TEST_F(Recordings, SavesUnderTheCleanedNameAndNumbersRepeats)
{
    add_orb();
    EXPECT_EQ(download("My Clip.webm"), recordings / "My Clip.webm");
    EXPECT_EQ(download("My Clip.webm"), recordings / "My Clip (2).webm");
    EXPECT_EQ(download("My Clip.webm"), recordings / "My Clip (3).webm");
    EXPECT_EQ(download("Clip.WEBM"), recordings / "Clip.WEBM");
    EXPECT_EQ(download("Clip.WEBM"), recordings / "Clip (2).webm");
    EXPECT_EQ(download("clip"), recordings / "clip");
    EXPECT_EQ(download("clip"), recordings / "clip (2)");
}

// The name a download is saved under is the one Windows keeps, and the one the page is told:
// without dots and blanks at its end, and never a device's name, which would send the download to
// the device.
TEST_F(Recordings, SavesUnderTheNameWindowsKeepsAndNeverADevicesName)
{
    add_orb();
    struct Case {
        std::string proposed;
        std::string expected;
    };
    Case const cases[] = {
        { "clip.webm .", "clip.webm" },
        { "take. . ", "take" },
        { "take", "take (2)" },
        { "CON.webm", "Vaxo recording.webm" },
        { "nul", "Vaxo recording (2).webm" },
        { "COM1.webm ", "Vaxo recording (3).webm" },
        { "lpt1 .webm", "Vaxo recording (4).webm" },
        { "console.webm", "console.webm" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.proposed);
        EXPECT_EQ(download(c.proposed), recordings / c.expected);
    }
}

TEST_F(Recordings, NamesThatCleanToNothingUseTheDefault)
{
    struct Case {
        std::string proposed;
        std::string expected;
    };
    Case const cases[] = {
        { "...", "Vaxo recording.webm" },
        { "\x01\x02", "Vaxo recording (2).webm" },
        { "a:b*c?.webm", "abc.webm" },
        { std::string(300, 'x') + ".webm", std::string(80, 'x') },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.proposed);
        EXPECT_EQ(download(c.proposed), recordings / c.expected);
    }
}

TEST_F(Recordings, TwoDownloadsStartedTogetherNeverShareAName)
{
    auto const first = download("take.webm", false);
    auto const second = download("take.webm", false);
    EXPECT_NE(first, second);
    EXPECT_EQ(second, recordings / "take (2).webm");
    // A failed download gives its name back.
    on_orb_download_finished(state, { "", first, false });
    EXPECT_EQ(download("take.webm", false), first);
}

TEST_F(Recordings, LeavesTheEnginesDestinationWithoutAVideosFolder)
{
    platform.folders.known.erase(KnownFolder::videos);
    auto const proposed = folder / "Downloads" / "clip.webm";
    platform::DownloadRequested request { "blob:x", proposed };
    EXPECT_TRUE(on_orb_download_requested(state, request));
    EXPECT_EQ(request.destination, proposed);
}

TEST_F(Recordings, ReportsTheSavedPathToTheOrbPage)
{
    add_orb();
    on_orb_download_finished(
        state, { "blob:x", std::filesystem::path("/v/Vaxo Recordings/cl\xC3\xA9p \"1\".webm"), true });
    on_orb_download_finished(state, { "blob:x", std::nullopt, false });
    ASSERT_EQ(platform.windows.window("orb").scripts.size(), 2u);
    EXPECT_EQ(platform.windows.window("orb").scripts[0],
        "window.__recSaved&&window.__recSaved(\"/v/Vaxo Recordings/cl\xC3\xA9p \\\"1\\\".webm\",true)");
    EXPECT_EQ(platform.windows.window("orb").scripts[1], "window.__recSaved&&window.__recSaved(\"\",false)");
}

TEST_F(Recordings, RevealSelectsOnlyExistingFilesInsideTheFolder)
{
    download("saved.webm");
    std::filesystem::create_directories(folder / "Videos" / "Other");
    write_file(folder / "Videos" / "Other" / "x.webm", "x");
    std::filesystem::create_symlink(folder / "Videos" / "Other" / "x.webm", recordings / "link.webm");
    auto const literal = [](std::filesystem::path const& path) { return json_string_literal(path.string()); };

    on_reveal_command(state, literal(recordings / "saved.webm"));
    ASSERT_EQ(platform.opener.revealed.size(), 1u);
    EXPECT_EQ(platform.opener.revealed[0], (recordings / "saved.webm").string());

    std::string const others[] = {
        literal(recordings / "missing.webm"),
        literal(folder / "Videos" / "Other" / "x.webm"),
        literal(recordings / ".." / "Other" / "x.webm"),
        literal(recordings / "link.webm"),
        "\"Vaxo Recordings/saved.webm\"",
        "\"\"",
        literal(recordings / "saved.webm") + " x",
        "42",
        "not json",
    };
    for (auto const& argument : others) {
        SCOPED_TRACE(argument);
        on_reveal_command(state, argument);
    }
    EXPECT_EQ(platform.opener.revealed.size(), 1u);
    ASSERT_EQ(platform.opener.opened_paths.size(), std::size(others));
    for (auto const& opened : platform.opener.opened_paths)
        EXPECT_EQ(opened, recordings.string());
}

}

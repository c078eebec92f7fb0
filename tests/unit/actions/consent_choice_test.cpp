#include "actions/consent_choice.h"

#include "file_text.h"
#include "request_fixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace vaxo::actions {

namespace {

    using ConsentSwitch = RequestFixture;

    TEST_F(ConsentSwitch, StoresFlagFileAndItemWhateverFails)
    {
        struct Case {
            char const* name;
            bool has_path;
            bool folder_blocked; // a plain file stands where the folder should be
            bool has_item;
            bool on;
            std::optional<std::string> file;
        };
        Case const cases[] = {
            { "creates the folder and writes yes", true, false, true, true, "yes" },
            { "writes no", true, false, true, false, "no" },
            { "no application-data folder", false, false, true, true, std::nullopt },
            { "folder cannot be made", true, true, true, true, std::nullopt },
            { "no tray item", true, false, false, true, "yes" },
        };
        for (auto const& c : cases) {
            SCOPED_TRACE(c.name);
            std::filesystem::remove_all(consent_file.parent_path());
            if (c.folder_blocked)
                testing::write_file(consent_file.parent_path(), "in the way");
            fake.folders.app_data = c.has_path ? std::optional(consent_file.parent_path()) : std::nullopt;
            consent.set_item(c.has_item ? item : nullptr);
            consent.restore(!c.on);
            item->checked = !c.on;

            consent.set(c.on);

            EXPECT_EQ(consent.allowed(), c.on);
            EXPECT_EQ(consent_file_content(), c.file);
            EXPECT_EQ(item->checked.load(), c.has_item ? c.on : !c.on);
            if (c.file) {
                auto const entries = std::distance(std::filesystem::directory_iterator(consent_file.parent_path()), {});
                EXPECT_EQ(entries, 1) << "a temporary file was left behind";
            }
        }
    }

    TEST_F(ConsentSwitch, ToTheSameStateRewritesEverything)
    {
        testing::write_file(consent_file, "junk");
        item->checked = true; // out of step on purpose
        consent.set(false);
        EXPECT_EQ(consent_file_content(), "no");
        EXPECT_FALSE(item->checked.load());
        EXPECT_FALSE(consent.allowed());
    }

    TEST_F(ConsentSwitch, FromSeveralThreadsLeavesAllThreeInAgreement)
    {
        std::vector<std::thread> switchers;
        for (int t = 0; t < 4; ++t) {
            switchers.emplace_back([this, t] {
                for (int i = 0; i < 25; ++i)
                    consent.set((i + t) % 2 == 0);
            });
        }
        for (auto& switcher : switchers)
            switcher.join();
        bool const allowed = consent.allowed();
        EXPECT_EQ(item->checked.load(), allowed);
        EXPECT_EQ(consent_file_content(), allowed ? "yes" : "no");
    }

}

}

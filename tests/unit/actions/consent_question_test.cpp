#include "actions/consent_question.h"

#include "request_fixture.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vaxo::actions {

namespace {

    using Consent = RequestFixture;

    constexpr std::string_view DENIED_REPLY = R"({"error":"denied","ok":false})";

    class ConsentTray : public Consent {
    protected:
        bool replies_to_both_are(std::string_view result)
        {
            auto const sent = replies();
            return sent.size() == 2 && std::count(sent.begin(), sent.end(), reply(R"("A")", result)) == 1
                && std::count(sent.begin(), sent.end(), reply(R"("B")", result)) == 1;
        }
    };

    TEST_F(Consent, QuestionHasTheExactTextsAndButtons)
    {
        send(R"({"a":"nope","id":"q"})");
        wait_for_dialogs(1);
        fake.application.answer_dialog(false);
        wait_for_replies(1);
        platform::MessageDialog const dialog = fake.application.dialogs.at(0);
        EXPECT_EQ(dialog.title, "Let Vaxo use this PC?");
        EXPECT_EQ(count_chars(dialog.title), 21u);
        EXPECT_EQ(count_chars(dialog.text), 346u);
        EXPECT_TRUE(
            dialog.text.starts_with("Vaxo would like to use this computer for you: open apps and websites, type, "
                                    "take screenshots when you ask, check your PC, and find, read and create "
                                    "files in your own folders.\n\nAnything else (a PowerShell command) is shown "
                                    "to you first, every time.\n\nYou can switch"));
        EXPECT_TRUE(dialog.text.ends_with(" untick \"Let Vaxo use this PC\"."));
        EXPECT_EQ(dialog.ok_label, "Allow");
        EXPECT_EQ(dialog.cancel_label, "Don't allow");
    }

    // "Don't allow" and a box closed without a button both reach the program as false.
    TEST_F(Consent, AnswerDecidesTheRequestAndIsStored)
    {
        struct Case {
            char const* name;
            std::optional<bool> answer;
            std::optional<std::string_view> reply_result; // none: the request gets no reply
            bool allowed;
            std::optional<std::string> file;
            bool item_checked;
        };
        Case const cases[] = {
            { "allow", true, R"({"error":"unknown action nope","ok":false})", true, "yes", true },
            { "don't allow or closed", false, DENIED_REPLY, false, "no", false },
            { "event loop ended", std::nullopt, std::nullopt, false, std::nullopt, false },
        };
        for (auto const& c : cases) {
            SCOPED_TRACE(c.name);
            consent.restore(false);
            item->checked = false;
            std::filesystem::remove_all(consent_file.parent_path());
            std::size_t const replies_before = replies().size();
            std::size_t const dialogs_before = dialog_count();

            send(R"({"a":"nope","id":"c"})");
            wait_for_dialogs(dialogs_before + 1);
            fake.application.answer_dialog(c.answer);
            threads.wait_until_idle();

            std::vector<std::string> const sent = replies();
            if (c.reply_result) {
                ASSERT_EQ(sent.size(), replies_before + 1);
                EXPECT_EQ(sent.back(), reply(R"("c")", *c.reply_result));
            } else {
                EXPECT_EQ(sent.size(), replies_before);
            }
            EXPECT_EQ(consent.allowed(), c.allowed);
            EXPECT_EQ(consent_file_content(), c.file);
            EXPECT_EQ(item->checked.load(), c.item_checked);
        }
    }

    TEST_F(Consent, RefusalIsAskedAgainAndAllowingIsNot)
    {
        send(R"({"a":"x","id":"1"})");
        wait_for_dialogs(1);
        fake.application.answer_dialog(false);
        wait_for_replies(1);

        send(R"({"a":"x","id":"2"})");
        wait_for_dialogs(2);
        fake.application.answer_dialog(true);
        wait_for_replies(2);

        send(R"({"a":"x","id":"3"})");
        wait_for_replies(3);
        EXPECT_EQ(dialog_count(), 2u);
        EXPECT_EQ(replies()[0], reply(R"("1")", DENIED_REPLY));
        EXPECT_EQ(replies()[2], reply(R"("3")", R"({"error":"unknown action x","ok":false})"));
    }

    // One question for both: the second request waits for the answer to the first one's question and
    // goes with it, whatever it is.
    TEST_F(Consent, TwoRequestsWhileOffShareOneQuestion)
    {
        struct Case {
            char const* name;
            bool answer;
            std::string_view result;
        };
        Case const cases[] = {
            { "allowed", true, R"({"error":"unknown action x","ok":false})" },
            { "refused", false, DENIED_REPLY },
        };
        for (auto const& c : cases) {
            SCOPED_TRACE(c.name);
            consent.restore(false);
            std::size_t const before = replies().size();
            std::size_t const dialogs_before = dialog_count();
            send(R"({"a":"x","id":"A"})");
            wait_for_dialogs(dialogs_before + 1);
            send(R"({"a":"x","id":"B"})");
            ASSERT_TRUE(eventually([&] { return consent_question.waiting() == 1; }));
            // The waiting one holds no thread.
            ASSERT_TRUE(eventually([&] { return threads.running() == 1; }));

            fake.application.answer_dialog(c.answer);
            wait_for_replies(before + 2);
            threads.wait_until_idle();
            EXPECT_EQ(dialog_count(), dialogs_before + 1) << "asked twice";
            auto const sent = replies();
            std::vector<std::string> const answered(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end());
            for (auto const* id : { "A", "B" }) {
                SCOPED_TRACE(id);
                auto const expected = reply("\"" + std::string(id) + "\"", c.result);
                EXPECT_EQ(std::count(answered.begin(), answered.end(), expected), 1);
            }
            EXPECT_EQ(consent.allowed(), c.answer);
            EXPECT_EQ(consent_file_content(), c.answer ? "yes" : "no");
            EXPECT_EQ(item->checked.load(), c.answer);
        }
    }

    TEST_F(ConsentTray, SwitchedOnFromTheTrayTheOpenQuestionHasNothingLeftToAskAndTheRequestsGoOn)
    {
        consent.restore(false);
        send(R"({"a":"x","id":"A"})");
        wait_for_dialogs(1);
        send(R"({"a":"x","id":"B"})");
        ASSERT_TRUE(eventually([&] { return consent_question.waiting() == 1; }));
        auto const still_wanted = fake.application.dialogs.at(0).still_wanted;
        ASSERT_TRUE(still_wanted);
        EXPECT_TRUE(still_wanted());

        // The tray's item, as the user ticks it; the box then closes without a button.
        consent.set(true);
        EXPECT_FALSE(still_wanted());
        fake.application.answer_dialog(false);
        wait_for_replies(2);
        threads.wait_until_idle();
        EXPECT_EQ(replies_to_both_are(R"({"error":"unknown action x","ok":false})"), true);
        EXPECT_TRUE(consent.allowed()) << "the closed box was taken for a refusal";
        EXPECT_EQ(consent_file_content(), "yes");
    }

}

}

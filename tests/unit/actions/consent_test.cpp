#include "actions/consent.h"

#include "request_fixture.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vaxo::actions {

namespace {

    using Consent = RequestFixture;

    constexpr std::string_view DENIED_REPLY = R"({"error":"denied","ok":false})";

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

    // One question at a time: the second request asks only once the first has been answered, and not
    // at all when that answer was "Allow".
    TEST_F(Consent, TwoRequestsWhileOffAskOneAfterTheOther)
    {
        struct Case {
            char const* name;
            std::vector<bool> answers; // one per question shown
            bool first_allowed;
            bool second_allowed;
        };
        Case const cases[] = {
            { "allowed: the second goes on without asking", { true }, true, true },
            { "refused: the second asks again and is allowed", { false, true }, false, true },
            { "refused twice", { false, false }, false, false },
        };
        for (auto const& c : cases) {
            SCOPED_TRACE(c.name);
            consent.restore(false);
            std::size_t const before = replies().size();
            std::size_t const dialogs_before = dialog_count();
            send(R"({"a":"x","id":"A"})");
            wait_for_dialogs(dialogs_before + 1);
            send(R"({"a":"x","id":"B"})");
            ASSERT_TRUE(eventually([&] { return questions.waiting() == 1; }));
            EXPECT_EQ(threads.running(), 2u);

            for (std::size_t i = 0; i < c.answers.size(); ++i) {
                wait_for_dialogs(dialogs_before + i + 1);
                EXPECT_EQ(dialog_count(), dialogs_before + i + 1) << "two questions at once";
                fake.application.answer_dialog(c.answers[i]);
            }
            wait_for_replies(before + 2);
            threads.wait_until_idle();
            EXPECT_EQ(dialog_count(), dialogs_before + c.answers.size());

            auto const expected = [](std::string_view id, bool allowed) {
                return reply("\"" + std::string(id) + "\"",
                    allowed ? R"({"error":"unknown action x","ok":false})" : DENIED_REPLY);
            };
            auto const sent = replies();
            std::vector<std::string> const answered(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end());
            EXPECT_NE(std::find(answered.begin(), answered.end(), expected("A", c.first_allowed)), answered.end());
            EXPECT_NE(std::find(answered.begin(), answered.end(), expected("B", c.second_allowed)), answered.end());
            EXPECT_EQ(consent.allowed(), c.second_allowed);
            EXPECT_EQ(consent_file_content(), c.second_allowed ? "yes" : "no");
            EXPECT_EQ(item->checked.load(), c.second_allowed);
        }
    }

}

}

// The program's questions take no answer in the moment they appear: their buttons and Return stay
// dead until the dialog has been active for a second, counted again each time it comes back, while
// Escape and closing refuse at once. Real dialogs, real key events.

#include "qt/qt_platform.h"
#include "qt_test_support.h"
#include "support/answer_guard.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>

namespace vaxo::testing {
namespace {

    using platform::qt::QtPlatform;

    constexpr qint64 GUARD_MS = std::chrono::milliseconds(ANSWER_GUARD_TIME).count();

    QPushButton* button_of(QDialog& dialog, QString const& label)
    {
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text() == label)
                return button;
        }
        return nullptr;
    }

    bool any_button_enabled(QDialog& dialog)
    {
        auto const buttons = dialog.findChildren<QPushButton*>();
        return std::any_of(buttons.begin(), buttons.end(), [](QPushButton* button) { return button->isEnabled(); });
    }

    // A key pressed where the user's keys go: the widget with the focus, else the dialog.
    void press(QDialog& dialog, Qt::Key key)
    {
        QWidget* target = QApplication::focusWidget();
        if (target == nullptr || target->window() != &dialog)
            target = &dialog;
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target, &up);
    }

    bool answered(std::future<std::optional<bool>> const& answer)
    {
        return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }

    // Makes the dialog the active window; true once it is.
    bool activate(QWidget& window)
    {
        return wait_until([&] {
            if (!window.isActiveWindow())
                window.activateWindow();
            return window.isActiveWindow();
        });
    }

    class QtAnswerGuard : public ::testing::Test {
    protected:
        std::future<std::optional<bool>> ask(platform::MessageDialog question)
        {
            question.ok_label = "Allow";
            question.cancel_label = "Don't allow";
            return std::async(std::launch::async, [this, question] { return platform.message_dialog(question); });
        }

        std::future<std::optional<bool>> ask_command()
        {
            return ask({ .title = "Vaxo wants to run a command", .text = "why", .quote = "Get-Date" });
        }

        QtPlatform platform { "com.vaxobusiness.test" };
    };

    TEST_F(QtAnswerGuard, ReturnDoesNothingUntilTheQuestionHasBeenActiveForASecond)
    {
        auto answer = ask_command();
        ASSERT_TRUE(wait_until([] { return dialog_titled("Vaxo wants to run a command"); }));
        QDialog& dialog = *dialog_titled("Vaxo wants to run a command");
        QPushButton* allow = button_of(dialog, "Allow");
        ASSERT_NE(allow, nullptr);
        EXPECT_TRUE(allow->isDefault());

        QElapsedTimer since_asked_to_activate;
        since_asked_to_activate.start();
        ASSERT_TRUE(activate(dialog));
        // The Enter of someone who was typing elsewhere as the dialog came up.
        press(dialog, Qt::Key_Return);
        allow->click();
        wait_until([] { return false; }, 200);
        EXPECT_FALSE(answered(answer)) << "answered in the moment it appeared";
        EXPECT_FALSE(any_button_enabled(dialog)) << "the buttons look live";

        ASSERT_TRUE(wait_until([&] { return allow->isEnabled(); }));
        EXPECT_GE(since_asked_to_activate.elapsed(), GUARD_MS) << "live before a second had passed";
        EXPECT_FALSE(answered(answer));
        press(dialog, Qt::Key_Return);
        ASSERT_TRUE(wait_until([&] { return answered(answer); }));
        EXPECT_EQ(answer.get(), std::optional<bool>(true));
    }

    TEST_F(QtAnswerGuard, ComingBackToTheQuestionStartsTheSecondAgain)
    {
        QWidget elsewhere;
        elsewhere.setWindowTitle("elsewhere");
        elsewhere.resize(200, 100);
        elsewhere.show();
        auto answer = ask_command();
        ASSERT_TRUE(wait_until([] { return dialog_titled("Vaxo wants to run a command"); }));
        QDialog& dialog = *dialog_titled("Vaxo wants to run a command");
        QPushButton* allow = button_of(dialog, "Allow");
        ASSERT_NE(allow, nullptr);

        ASSERT_TRUE(activate(dialog));
        wait_until([] { return false; }, static_cast<int>(GUARD_MS * 6 / 10));
        ASSERT_TRUE(activate(elsewhere));
        // Away for longer than the rest of the second: that time does not count.
        bool live_while_away = false;
        wait_until(
            [&] {
                live_while_away = live_while_away || allow->isEnabled();
                return false;
            },
            static_cast<int>(GUARD_MS * 6 / 10));
        EXPECT_FALSE(live_while_away);

        QElapsedTimer since_back;
        since_back.start();
        ASSERT_TRUE(activate(dialog));
        ASSERT_TRUE(wait_until([&] { return allow->isEnabled(); }));
        EXPECT_GE(since_back.elapsed(), GUARD_MS) << "the time before it was put aside counted";
        allow->click();
        ASSERT_TRUE(wait_until([&] { return answered(answer); }));
        EXPECT_EQ(answer.get(), std::optional<bool>(true));
    }

    TEST_F(QtAnswerGuard, EscapeAndClosingRefuseAtOnce)
    {
        struct Case {
            char const* name;
            bool quote;
            bool escape; // else the dialog is closed
        };
        Case const cases[] = {
            { "Escape in a command question", true, true },
            { "Escape in a message box", false, true },
            { "closed", true, false },
        };
        for (Case const& c : cases) {
            SCOPED_TRACE(c.name);
            platform::MessageDialog question { .title = "refuse", .text = "why" };
            if (c.quote)
                question.quote = "Get-Date";
            auto answer = ask(question);
            ASSERT_TRUE(wait_until([] { return dialog_titled("refuse"); }));
            QDialog& dialog = *dialog_titled("refuse");
            ASSERT_TRUE(activate(dialog));
            if (c.escape)
                press(dialog, Qt::Key_Escape);
            else
                dialog.close();
            ASSERT_TRUE(wait_until([&] { return answered(answer); }, static_cast<int>(GUARD_MS / 2)))
                << "held back like an answer";
            EXPECT_EQ(answer.get(), std::optional<bool>(false));
            ASSERT_TRUE(wait_until([] { return !dialog_titled("refuse"); }));
        }
    }

    // As the web view's permission questions are asked: Return refuses, once it does anything.
    TEST_F(QtAnswerGuard, ReturnPressesTheDefaultButtonThatTheQuestionNames)
    {
        struct Case {
            char const* name;
            bool quote;
            platform::DefaultButton default_button;
            bool answer;
        };
        Case const cases[] = {
            { "message box, Don't allow", false, platform::DefaultButton::cancel, false },
            { "message box, Allow", false, platform::DefaultButton::ok, true },
            { "command question, Don't allow", true, platform::DefaultButton::cancel, false },
        };
        for (Case const& c : cases) {
            SCOPED_TRACE(c.name);
            platform::MessageDialog question { .title = "Vaxo",
                .text = "http://127.0.0.1 wants to know your location.",
                .default_button = c.default_button };
            if (c.quote)
                question.quote = "Get-Date";
            auto answer = ask(question);
            ASSERT_TRUE(wait_until([] { return dialog_titled("Vaxo"); }));
            QDialog& dialog = *dialog_titled("Vaxo");
            QPushButton* named = button_of(dialog, c.answer ? "Allow" : "Don't allow");
            ASSERT_NE(named, nullptr);
            EXPECT_TRUE(named->isDefault());
            ASSERT_TRUE(activate(dialog));
            press(dialog, Qt::Key_Return);
            ASSERT_TRUE(wait_until_live(*named));
            EXPECT_FALSE(answered(answer));
            press(dialog, Qt::Key_Return);
            ASSERT_TRUE(wait_until([&] { return answered(answer); }));
            EXPECT_EQ(answer.get(), std::optional<bool>(c.answer));
            ASSERT_TRUE(wait_until([] { return !dialog_titled("Vaxo"); }));
        }
    }

    TEST_F(QtAnswerGuard, AQuestionThatNoLongerStandsClosesAsARefusal)
    {
        auto wanted = std::make_shared<std::atomic<bool>>(true);
        auto answer = ask({ .title = "Vaxo", .text = "a page wants to know your location.", .still_wanted = [wanted] {
                               return wanted->load();
                           } });
        ASSERT_TRUE(wait_until([] { return dialog_titled("Vaxo"); }));
        wait_until([] { return false; }, 500);
        EXPECT_FALSE(answered(answer));
        *wanted = false;
        ASSERT_TRUE(wait_until([&] { return answered(answer); }));
        EXPECT_EQ(answer.get(), std::optional<bool>(false));
        EXPECT_TRUE(wait_until([] { return !dialog_titled("Vaxo"); }));
    }

}
}

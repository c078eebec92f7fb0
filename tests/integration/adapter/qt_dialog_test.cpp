#include "actions/input_scripts.h"
#include "platform/qt/message_dialogs.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/quote_dialog.h"
#include "qt_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <future>

namespace {

using namespace vaxo;
using namespace vaxo::testing;

using vaxo::platform::qt::MessageDialogs;
using vaxo::platform::qt::QtPlatform;

QMessageBox* box_titled(QString const& title)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->objectName() == MessageDialogs::OBJECT_NAME && box->windowTitle() == title && box->isVisible())
            return box;
    }
    return nullptr;
}

std::future<std::optional<bool>> ask_on_thread(QtPlatform& platform, std::string title)
{
    return std::async(std::launch::async, [&platform, title] {
        return platform.message_dialog(
            { title, "Run <b style='color:white'>Remove-Item</b>?", "Allow", "Don't allow" });
    });
}

bool answered(std::future<std::optional<bool>> const& answer)
{
    return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

TEST(QtMessageDialog, SeveralBoxesAreOpenAtOnceAndAnsweredInAnyOrder)
{
    QtPlatform platform("com.vaxobusiness.test");
    auto first = ask_on_thread(platform, "first");
    auto second = ask_on_thread(platform, "second");
    ASSERT_TRUE(wait_until([] { return box_titled("first") && box_titled("second"); }));
    EXPECT_EQ(box_titled("first")->text(), "Run <b style='color:white'>Remove-Item</b>?");
    // What a page sent is shown as plain text, never as markup.
    EXPECT_EQ(box_titled("first")->textFormat(), Qt::PlainText);

    QAbstractButton* allow = button_labelled(*box_titled("second"), "Allow");
    ASSERT_NE(allow, nullptr);
    allow->click();
    ASSERT_TRUE(wait_until([&] { return answered(second); }));
    EXPECT_EQ(second.get(), std::optional<bool>(true));
    EXPECT_FALSE(answered(first));

    QAbstractButton* deny = button_labelled(*box_titled("first"), "Don't allow");
    ASSERT_NE(deny, nullptr);
    deny->click();
    ASSERT_TRUE(wait_until([&] { return answered(first); }));
    EXPECT_EQ(first.get(), std::optional<bool>(false));
}

TEST(QtMessageDialog, BoxClosedWithoutAButtonCountsAsTheSecond)
{
    QtPlatform platform("com.vaxobusiness.test");
    auto answer = ask_on_thread(platform, "closed");
    ASSERT_TRUE(wait_until([] { return box_titled("closed"); }));
    box_titled("closed")->close();
    ASSERT_TRUE(wait_until([&] { return answered(answer); }));
    EXPECT_EQ(answer.get(), std::optional<bool>(false));
}

TEST(QtMessageDialog, OnTheUiThreadItGivesNoneInsteadOfBlocking)
{
    QtPlatform platform("com.vaxobusiness.test");
    EXPECT_EQ(platform.message_dialog({ "t", "x", "a", "b" }), std::nullopt);
}

// Ends the application's event loop, so this test runs alone in its process (as ctest runs it).
TEST(QtMessageDialog, WhenTheEventLoopEndsWaitingCallersAreReleased)
{
    QtPlatform platform("com.vaxobusiness.test");
    auto pending = ask_on_thread(platform, "pending");
    ASSERT_TRUE(wait_until([] { return box_titled("pending"); }));
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    ASSERT_EQ(pending.wait_for(std::chrono::seconds(WAIT_MS / 1000)), std::future_status::ready);
    EXPECT_EQ(pending.get(), std::nullopt);

    // Later callers on other threads neither wait nor see a box.
    auto later = ask_on_thread(platform, "later");
    ASSERT_EQ(later.wait_for(std::chrono::seconds(WAIT_MS / 1000)), std::future_status::ready);
    EXPECT_EQ(later.get(), std::nullopt);
    auto shown = std::async(std::launch::async, [&] { return platform.window_show("main"); });
    ASSERT_EQ(shown.wait_for(std::chrono::seconds(WAIT_MS / 1000)), std::future_status::ready);
    EXPECT_FALSE(shown.get().ok());
}

QDialog* dialog_titled(QString const& title)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->objectName() == MessageDialogs::OBJECT_NAME && dialog->windowTitle() == title
            && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

QRect global_rect(QWidget const& widget)
{
    return { widget.mapToGlobal(QPoint(0, 0)), widget.size() };
}

// Checks that the dialog lies inside its screen's work area with both buttons in view; gives the
// first button.
QPushButton* expect_in_work_area_with_both_buttons(QDialog& dialog)
{
    QRect const area = dialog.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(dialog.frameGeometry()))
        << "dialog " << dialog.frameGeometry().width() << " x " << dialog.frameGeometry().height() << ", work area "
        << area.width() << " x " << area.height();
    QPushButton* first = nullptr;
    for (auto const* label : { "Allow", "Don't allow" }) {
        SCOPED_TRACE(label);
        QPushButton* found = nullptr;
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text() == QString::fromUtf8(label))
                found = button;
        }
        if (found == nullptr) {
            ADD_FAILURE() << "no button";
            return nullptr;
        }
        EXPECT_TRUE(found->isVisible());
        EXPECT_TRUE(area.contains(global_rect(*found)));
        EXPECT_TRUE(global_rect(dialog).contains(global_rect(*found)));
        if (first == nullptr)
            first = found;
    }
    return first;
}

// The run action's question as the page makes it: the command reaches the screen only through the
// question that the core builds from the request.
std::future<std::optional<bool>> confirm_on_thread(QtPlatform& platform, Json const& request)
{
    auto confirmation = actions::check_run(request);
    EXPECT_TRUE(confirmation);
    auto question = confirmation->question;
    question.ok_label = "Allow";
    question.cancel_label = "Don't allow";
    return std::async(std::launch::async, [&platform, question] { return platform.message_dialog(question); });
}

TEST(QtMessageDialog, ACommandQuestionFitsTheScreenAndShowsTheWholeCommandApart)
{
    // A page's attempt at a dialog taller than the screen whose visible part shows a harmless
    // command of its own making, while the real one, and the buttons, are pushed off the screen.
    std::string const harmful = "Remove-Item ~ -Recurse -Force #\xE2\x80\xAE"
                                "etaD-teG\xE2\x80\x8B";
    std::string const command = "Get-Date" + std::string(120, '\n') + harmful;
    std::string const why = "Vaxo wants to check the date.\n\nCommand (PowerShell):\nGet-Date\n\nOnly allow it if "
                            "you're happy with it.";
    QtPlatform platform("com.vaxobusiness.test");
    auto answer = confirm_on_thread(platform, Json { { "a", "run" }, { "command", command }, { "why", why } });
    ASSERT_TRUE(wait_until([] { return dialog_titled("Vaxo wants to run a command"); }));
    QDialog* dialog = dialog_titled("Vaxo wants to run a command");

    QPushButton* allow = expect_in_work_area_with_both_buttons(*dialog);
    ASSERT_NE(allow, nullptr);
    EXPECT_TRUE(allow->isDefault());

    auto* text = dialog->findChild<QLabel*>(vaxo::platform::qt::QUOTE_TEXT_NAME);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_EQ(text->text().toStdString(),
        "Vaxo wants to check the date.  Command (PowerShell): Get-Date  Only allow it if you're happy with it."
        "\n\nCommand (PowerShell):");

    auto* quote = dialog->findChild<QPlainTextEdit*>(vaxo::platform::qt::QUOTE_NAME);
    ASSERT_NE(quote, nullptr);
    EXPECT_TRUE(quote->isReadOnly());
    // Monospace as drawn: every character as wide as any other. (QFontInfo::fixedPitch() is not
    // asked: some monospace faces, such as Noto Sans Mono, do not declare their spacing to it.)
    QFontMetrics const metrics(quote->font());
    EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('i')), metrics.horizontalAdvance(QLatin1Char('W')));
    EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('.')), metrics.horizontalAdvance(QLatin1Char('M')));
    EXPECT_EQ(quote->toPlainText().toStdString(),
        "Get-Date" + std::string(120, '\n') + "Remove-Item ~ -Recurse -Force #<U+202E>etaD-teG<U+200B>");
    // The box holds the whole command: only the body around it scrolls.
    EXPECT_EQ(quote->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(quote->horizontalScrollBar()->maximum(), 0);

    auto* after = dialog->findChild<QLabel*>(vaxo::platform::qt::AFTER_QUOTE_NAME);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->text(), "Only allow it if you're happy with it.");

    auto* body = dialog->findChild<QScrollArea*>(vaxo::platform::qt::QUOTE_BODY_NAME);
    ASSERT_NE(body, nullptr);
    EXPECT_GT(body->verticalScrollBar()->maximum(), 0);
    // Scrolled to its end, the body shows the last line of the command.
    body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
    QRect const last_line(
        quote->mapTo(body->viewport(), QPoint(0, quote->height() - quote->fontMetrics().lineSpacing() * 2)),
        QSize(quote->width(), quote->fontMetrics().lineSpacing()));
    EXPECT_TRUE(body->viewport()->rect().intersects(last_line));

    allow->click();
    ASSERT_TRUE(wait_until([&] { return answered(answer); }));
    EXPECT_EQ(answer.get(), std::optional<bool>(true));
}

TEST(QtMessageDialog, AShortCommandQuestionNeedsNoScrolling)
{
    QtPlatform platform("com.vaxobusiness.test");
    auto answer = confirm_on_thread(platform, Json { { "a", "run" }, { "command", "Get-Date" } });
    ASSERT_TRUE(wait_until([] { return dialog_titled("Vaxo wants to run a command"); }));
    QDialog* dialog = dialog_titled("Vaxo wants to run a command");
    auto* body = dialog->findChild<QScrollArea*>(vaxo::platform::qt::QUOTE_BODY_NAME);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(body->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(dialog->findChild<QLabel*>(vaxo::platform::qt::QUOTE_TEXT_NAME)->text().toStdString(),
        "Vaxo wants to run this on your PC.\n\nCommand (PowerShell):");
    EXPECT_EQ(dialog->findChild<QPlainTextEdit*>(vaxo::platform::qt::QUOTE_NAME)->toPlainText(), "Get-Date");
    // Closing it without a button is a refusal, as with the other boxes.
    dialog->close();
    ASSERT_TRUE(wait_until([&] { return answered(answer); }));
    EXPECT_EQ(answer.get(), std::optional<bool>(false));
}

TEST(QtMessageDialog, ACommandQuestionWiderThanTheScreenScrollsSideways)
{
    std::string const reason(300, 'r');
    std::string const command = "Get-Date" + std::string(3970, ' ') + "; Remove-Item ~";
    QtPlatform platform("com.vaxobusiness.test");
    auto answer = confirm_on_thread(platform, Json { { "a", "run" }, { "command", command }, { "why", reason } });
    ASSERT_TRUE(wait_until([] { return dialog_titled("Vaxo wants to run a command"); }));
    QDialog* dialog = dialog_titled("Vaxo wants to run a command");
    QPushButton* allow = expect_in_work_area_with_both_buttons(*dialog);
    auto* body = dialog->findChild<QScrollArea*>(vaxo::platform::qt::QUOTE_BODY_NAME);
    ASSERT_NE(body, nullptr);
    EXPECT_GT(body->horizontalScrollBar()->maximum(), 0);
    auto* quote = dialog->findChild<QPlainTextEdit*>(vaxo::platform::qt::QUOTE_NAME);
    ASSERT_NE(quote, nullptr);
    EXPECT_EQ(quote->toPlainText().toStdString(), command);
    EXPECT_EQ(quote->horizontalScrollBar()->maximum(), 0);
    ASSERT_NE(allow, nullptr);
    allow->click();
    ASSERT_TRUE(wait_until([&] { return answered(answer); }));
    EXPECT_EQ(answer.get(), std::optional<bool>(true));
}

}

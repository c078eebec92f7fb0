#include "platform/qt/message_dialogs.h"
#include "platform/qt/qt_platform.h"
#include "qt_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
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

QAbstractButton* button_labelled(QMessageBox& box, QString const& label)
{
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == label)
            return button;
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

}

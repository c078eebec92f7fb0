// The web view's own prompt for the permission requests that the program leaves to it, against a
// real page: the two answers and a close go into the request, every request asks again, many
// requests at once are all answered, and the prompts of a page that is gone close without effect.

#include "platform/qt/message_dialogs.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/web_window.h"
#include "qt_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <algorithm>

namespace vaxo::testing {
namespace {

    using platform::qt::MessageDialogs;
    using platform::qt::QtPlatform;

    std::vector<QMessageBox*> open_prompts()
    {
        std::vector<QMessageBox*> boxes;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box && box->objectName() == MessageDialogs::OBJECT_NAME && box->windowTitle() == "Vaxo"
                && box->isVisible())
                boxes.push_back(box);
        }
        return boxes;
    }

    class QtPermissionPromptTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            platform = std::make_unique<QtPlatform>("com.vaxobusiness.test");
            server.add_html("/page.html", "<title>page</title>");
            platform::WindowSettings settings;
            settings.label = "main";
            settings.url = server.url("/page.html");
            settings.hooks.document_title = [this](std::string const& title) { titles.push_back(title); };
            // As for a page of another origin: every request is left to the web view.
            settings.hooks.permission_request
                = [](platform::PermissionRequest const&) { return platform::PermissionAnswer::engine_default; };
            ASSERT_TRUE(platform->create_webview_window(settings).ok());
            ASSERT_TRUE(saw_title("page"));
        }

        void TearDown() override { platform.reset(); }

        bool saw_title(std::string const& title)
        {
            return wait_until([&] { return std::find(titles.begin(), titles.end(), title) != titles.end(); });
        }

        void eval(std::string const& script) { ASSERT_TRUE(platform->eval_in_webview("main", script).ok()); }

        PageServer server;
        std::unique_ptr<QtPlatform> platform;
        std::vector<std::string> titles;
    };

    TEST_F(QtPermissionPromptTest, TheAnswerOrACloseGoesIntoTheRequestAndEveryRequestAsksAgain)
    {
        struct Case {
            char const* name;
            char const* button; // null: the box is closed
            char const* outcome;
        };
        Case const cases[] = {
            { "allow", "Allow", "granted" },
            { "don't allow", "Don't allow", "denied" },
            { "closed", nullptr, "denied" },
            { "allow again", "Allow", "granted" },
        };
        int number = 0;
        for (Case const& c : cases) {
            SCOPED_TRACE(c.name);
            std::string const tag = "answer-" + std::to_string(++number) + ":";
            eval("Notification.requestPermission().then(function (r) { document.title = '" + tag + "' + r; });");
            ASSERT_TRUE(wait_until([] { return open_prompts().size() == 1; }));
            QMessageBox* box = open_prompts().front();
            EXPECT_EQ(box->text().toStdString(), server.origin() + " wants to show notifications.");
            EXPECT_EQ(box->windowModality(), Qt::NonModal);
            ASSERT_TRUE(button_labelled(*box, "Allow") && button_labelled(*box, "Don't allow"));
            if (c.button)
                button_labelled(*box, c.button)->click();
            else
                box->close();
            EXPECT_TRUE(saw_title(tag + c.outcome));
            EXPECT_TRUE(wait_until([] { return open_prompts().empty(); }));
        }
    }

    TEST_F(QtPermissionPromptTest, TheQuestionNamesTheOriginAndWhatItAsksFor)
    {
        eval("navigator.geolocation.getCurrentPosition(function () { document.title = 'where:found'; },"
             " function (e) { document.title = 'where:' + e.code; });");
        ASSERT_TRUE(wait_until([] { return open_prompts().size() == 1; }));
        QMessageBox* box = open_prompts().front();
        EXPECT_EQ(box->text().toStdString(), server.origin() + " wants to know your location.");
        button_labelled(*box, "Don't allow")->click();
        EXPECT_TRUE(saw_title("where:1")) << "not refused for want of permission";
    }

    TEST_F(QtPermissionPromptTest, ManyRequestsAtOnceAreAllAnswered)
    {
        eval("Promise.all([1, 2, 3, 4, 5].map(function () { return Notification.requestPermission(); }))"
             ".then(function (r) { document.title = 'all:' + r.join(','); });");
        ASSERT_TRUE(wait_until([] { return open_prompts().size() == 5; })) << open_prompts().size() << " prompts";
        button_labelled(*open_prompts().back(), "Allow")->click();
        EXPECT_TRUE(saw_title("all:granted,granted,granted,granted,granted"));
        // The engine answered them all with the one answer: the other prompts have nothing to ask.
        EXPECT_TRUE(wait_until([] { return open_prompts().empty(); })) << open_prompts().size() << " prompts";
    }

    TEST_F(QtPermissionPromptTest, ThePromptsOfAPageThatIsGoneCloseWithoutEffect)
    {
        eval("Notification.requestPermission(); Notification.requestPermission();");
        ASSERT_TRUE(wait_until([] { return open_prompts().size() == 2; }));
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<platform::qt::WebWindow*>(widget))
                window->close();
        }
        EXPECT_TRUE(wait_until([] { return open_prompts().empty(); }));
        EXPECT_FALSE(platform->has_window("main"));
        // The program goes on: a new window asks afresh.
        titles.clear();
        platform::WindowSettings settings;
        settings.label = "again";
        settings.url = server.url("/page.html");
        settings.hooks.document_title = [this](std::string const& title) { titles.push_back(title); };
        ASSERT_TRUE(platform->create_webview_window(settings).ok());
        ASSERT_TRUE(saw_title("page"));
        ASSERT_TRUE(platform
                        ->eval_in_webview("again",
                            "Notification.requestPermission().then(function (r) { document.title = 'new:' + r; });")
                        .ok());
        ASSERT_TRUE(wait_until([] { return open_prompts().size() == 1; }));
        button_labelled(*open_prompts().front(), "Don't allow")->click();
        EXPECT_TRUE(saw_title("new:denied"));
    }

}
}

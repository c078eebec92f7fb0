// The permission requests that the program leaves to the web view, against a real page: each is
// handed to the window's question hook, which here asks as the program does (on a thread of its
// own, through the platform's dialog, shell::permission_dialog's question), and the answer or a
// close goes into the request. Every request asks again, many requests at once are all answered,
// and the questions of a page that is gone, of a frame that was removed and of a page that went to
// another address close as refusals.

#include "qt/message_dialogs.h"
#include "qt/qt_platform.h"
#include "qt/web_window.h"
#include "qt_test_support.h"
#include "shell/permission_questions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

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
            // A frame tells the page what it saw through a message, which the page shows as its title.
            server.add_html("/page.html",
                "<title>page</title><script>window.addEventListener('message', function (e) {"
                " document.title = String(e.data); });</script>");
            server.add_html("/ask.html",
                "<script>navigator.geolocation.getCurrentPosition(function () {}, function () {},"
                " { timeout: 60000 });</script>");
            server.add_html("/state.html",
                "<script>navigator.permissions.query({ name: 'geolocation' }).then(function (s) {"
                " parent.postMessage('state:' + s.state, '*'); });</script>");
            server.add_html("/other.html", "<title>other</title>");
            ASSERT_TRUE(platform->create_webview_window(window_settings("main")).ok());
            ASSERT_TRUE(saw_title("page"));
        }

        void TearDown() override
        {
            // Every asker ends once its box is answered; then the platform may go.
            wait_until([this] {
                for (QMessageBox* box : open_prompts())
                    box->close();
                return asking == 0;
            });
            for (auto& asker : askers)
                asker.join();
            platform.reset();
        }

        platform::WindowSettings window_settings(std::string label)
        {
            platform::WindowSettings settings;
            settings.label = std::move(label);
            settings.url = server.url("/page.html");
            settings.hooks.document_title = [this](std::string const& title) { titles.push_back(title); };
            // As for a page of another origin: every request is left to the web view.
            settings.hooks.permission_request
                = [](platform::PermissionRequest const&) { return platform::PermissionAnswer::engine_default; };
            settings.hooks.permission_question = [this](platform::PermissionQuestion question) {
                replies.push_back(question.reply);
                ++asking;
                askers.emplace_back([this, question = std::move(question)] {
                    auto const answer = platform->message_dialog(shell::permission_dialog(question));
                    if (answer)
                        question.reply->answer(*answer);
                    --asking;
                });
            };
            return settings;
        }

        bool saw_title(std::string const& title)
        {
            return wait_until([&] { return std::find(titles.begin(), titles.end(), title) != titles.end(); });
        }

        void eval(std::string const& script) { ASSERT_TRUE(platform->eval_in_webview("main", script).ok()); }

        // The page's state of the location permission for `origin`, as a frame of that origin sees it.
        void expect_location_state(std::string const& origin, std::string const& state)
        {
            // A title of its own first, so that the same state twice is still seen.
            titles.clear();
            eval("document.title = 'asking';");
            ASSERT_TRUE(saw_title("asking"));
            titles.clear();
            eval("var s = document.createElement('iframe'); s.id = 'state'; s.src = '" + origin
                + "/state.html'; document.body.appendChild(s);");
            EXPECT_TRUE(saw_title("state:" + state)) << (titles.empty() ? "no title" : titles.back());
            eval("document.getElementById('state').remove();");
        }

        // Waits, a few seconds at most, until no prompt is open; how long it took.
        std::optional<qint64> prompts_closed_after()
        {
            QElapsedTimer waited;
            waited.start();
            if (!wait_until([] { return open_prompts().empty(); }, 5000))
                return std::nullopt;
            return waited.elapsed();
        }

        PageServer server;
        std::unique_ptr<QtPlatform> platform;
        std::vector<std::string> titles;
        std::vector<std::shared_ptr<platform::PermissionReply>> replies; // of every question, in order
        std::atomic<int> asking { 0 };
        std::vector<std::thread> askers;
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
            EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), button_labelled(*box, "Don't allow"));
            if (c.button)
                ASSERT_TRUE(click_when_live(button_labelled(*box, c.button)));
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
        ASSERT_TRUE(click_when_live(button_labelled(*box, "Don't allow")));
        EXPECT_TRUE(saw_title("where:1")) << "not refused for want of permission";
    }

    TEST_F(QtPermissionPromptTest, ManyRequestsAtOnceAreAllAnswered)
    {
        eval("Promise.all([1, 2, 3, 4, 5].map(function () { return Notification.requestPermission(); }))"
             ".then(function (r) { document.title = 'all:' + r.join(','); });");
        ASSERT_TRUE(wait_until([] { return open_prompts().size() == 5; })) << open_prompts().size() << " prompts";
        ASSERT_TRUE(click_when_live(button_labelled(*open_prompts().back(), "Allow")));
        EXPECT_TRUE(saw_title("all:granted,granted,granted,granted,granted"));
        // The engine answered them all with the one answer: the other questions no longer stand.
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
        ASSERT_TRUE(platform->create_webview_window(window_settings("again")).ok());
        ASSERT_TRUE(saw_title("page"));
        ASSERT_TRUE(platform
                        ->eval_in_webview("again",
                            "Notification.requestPermission().then(function (r) { document.title = 'new:' + r; });")
                        .ok());
        ASSERT_TRUE(wait_until([] { return open_prompts().size() == 1; }));
        ASSERT_TRUE(click_when_live(button_labelled(*open_prompts().front(), "Don't allow")));
        EXPECT_TRUE(saw_title("new:denied"));
    }

    // The engine neither says which frame asked nor drops the request when that frame goes: the
    // question must go all the same, the request refused, and a late answer changes nothing.
    TEST_F(QtPermissionPromptTest, AQuestionFromAFrameThatIsRemovedOrGoesElsewhereClosesAndThePageHearsNo)
    {
        std::string const other_origin = "http://localhost:" + server.origin().substr(server.origin().rfind(':') + 1);
        struct Case {
            char const* name;
            std::string origin;
            char const* away; // what becomes of the frame that asked
        };
        Case const cases[] = {
            { "a frame of the page's own origin, removed", server.origin(), "f.remove();" },
            { "a frame of another origin, removed", other_origin, "f.remove();" },
            { "a frame of another origin that goes to another address", other_origin,
                "f.src = 'about:blank'; f.id = 'gone';" },
        };
        for (Case const& c : cases) {
            SCOPED_TRACE(c.name);
            eval("var f = document.createElement('iframe'); f.id = 'asker'; f.allow = 'geolocation'; f.src = '"
                + c.origin + "/ask.html'; document.body.appendChild(f);");
            ASSERT_TRUE(wait_until([] { return open_prompts().size() == 1; }));
            EXPECT_EQ(open_prompts().front()->text().toStdString(), c.origin + " wants to know your location.");
            ASSERT_FALSE(replies.empty());
            auto const reply = replies.back();

            eval("var f = document.getElementById('asker'); " + std::string(c.away));
            auto const closed = prompts_closed_after();
            ASSERT_TRUE(closed) << "the question stayed open after its frame went";
            std::cout << "closed " << *closed << " ms after the frame went\n";
            EXPECT_FALSE(reply->pending());
            expect_location_state(c.origin, "denied");
            // An answer that was on its way, such as a click in the moment the box closed.
            reply->answer(true);
            expect_location_state(c.origin, "denied");
        }
    }

    TEST_F(QtPermissionPromptTest, AQuestionFromAPageThatGoesToAnotherAddressClosesAndThePageHearsNo)
    {
        eval("navigator.geolocation.getCurrentPosition(function () {}, function () {}, { timeout: 60000 });");
        ASSERT_TRUE(wait_until([] { return open_prompts().size() == 1; }));
        ASSERT_FALSE(replies.empty());
        auto const reply = replies.back();

        eval("location.href = '/other.html';");
        auto const closed = prompts_closed_after();
        ASSERT_TRUE(closed) << "the question of a page that went away stayed open";
        std::cout << "closed " << *closed << " ms after the page went\n";
        EXPECT_TRUE(saw_title("other"));
        EXPECT_FALSE(reply->pending());
        reply->answer(true);
        titles.clear();
        eval("navigator.permissions.query({ name: 'geolocation' }).then(function (s) {"
             " document.title = 'state:' + s.state; });");
        EXPECT_TRUE(saw_title("state:denied")) << (titles.empty() ? "no title" : titles.back());
    }

}
}

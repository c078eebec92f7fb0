#include "action_state.h"
#include "actions/action_worker.h"
#include "actions/consent_question.h"
#include "qt/message_dialogs.h"
#include "qt/qt_platform.h"
#include "qt_test_support.h"
#include "shell/state_files.h"
#include "shell/title_commands.h"
#include "support/json.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

namespace {

using namespace vaxo;
using namespace vaxo::testing;

using vaxo::platform::qt::MessageDialogs;
using vaxo::platform::qt::QtPlatform;

// The orb's page: window.__pcDone keeps every reply; burst(n, a) sets n "pc" titles in one loop.
constexpr char const* ORB_PAGE = R"(<html><head><script>
window.__replies = [];
window.__pcDone = function (id, result) {
  window.__replies.push([id, result]);
  document.title = 'replies:' + window.__replies.length;
};
function burst(n, action) {
  for (let i = 0; i < n; ++i)
    document.title = 'vaxo-orb:x:pc:' + JSON.stringify({ a: action, id: 'r' + i });
}
// Titles are limited in length, so a long run of replies is summed up in the page: how many, how
// many distinct ids, how many of r0 .. r<n-1> are missing, and the distinct results.
function summary(n) {
  const ids = new Set(window.__replies.map(r => r[0]));
  let missing = 0;
  for (let i = 0; i < n; ++i)
    missing += ids.has('r' + i) ? 0 : 1;
  const results = [...new Set(window.__replies.map(r => JSON.stringify(r[1])))];
  document.title = 'summary:' + window.__replies.length + ':' + ids.size + ':' + missing + ':' + encodeURIComponent(results.join('|'));
}
function dump() {
  document.title = 'dump:' + encodeURIComponent(JSON.stringify(window.__replies));
}
</script><title>ready</title></head><body></body></html>)";

// Requests from a real page through the real adapter: its document titles carry "pc" commands to
// the action worker, whose replies come back as window.__pcDone calls, its dialogs as real boxes.
class QtPcRequest : public ::testing::Test, protected ActionState {
protected:
    void SetUp() override
    {
        platform = std::make_unique<QtPlatform>("com.vaxobusiness.test");
        consent_file = *platform->app_data_folder() / "pc-allowed.txt";
        consent.set_store_file([this](bool on) { shell::write_pc_allowed(*platform, on); });
        server.add_html("/app.html", ORB_PAGE);

        platform::WindowSettings settings;
        settings.label = "orb";
        settings.url = server.url("/app.html");
        settings.width = 380;
        settings.height = 440;
        settings.hooks.document_title = [this](std::string const& title) {
            titles.push_back(title);
            auto const command = shell::parse_title_command(title);
            if (command && command->command == "pc")
                actions::on_pc_command(threads, context(), command->argument);
        };
        ASSERT_TRUE(platform->create_webview_window(settings).ok());
        ASSERT_TRUE(saw_title("ready"));
    }

    void TearDown() override
    {
        // Request threads hand their replies to the UI thread, so the loop runs while they end.
        for (QMessageBox* box : open_boxes())
            box->close();
        EXPECT_TRUE(wait_until([this] { return threads.running() == 0; }));
        platform.reset();
        std::filesystem::remove(consent_file);
    }

    actions::ActionContext context() { return ActionState::context(platform->parts()); }

    bool saw_title(std::string const& title)
    {
        return wait_until([&] { return std::find(titles.begin(), titles.end(), title) != titles.end(); });
    }

    void run(std::string const& script) { ASSERT_TRUE(platform->eval_in_webview("orb", script).ok()); }

    // Every reply the page has received: [id, result] pairs.
    Json replies()
    {
        titles.clear();
        run("dump()");
        std::string dumped;
        wait_until([&] {
            auto const found
                = std::find_if(titles.begin(), titles.end(), [](auto const& t) { return t.starts_with("dump:"); });
            if (found != titles.end())
                dumped = found->substr(5);
            return !dumped.empty();
        });
        QString const json = QUrl::fromPercentEncoding(QByteArray::fromStdString(dumped));
        return parse_json(json.toStdString()).value_or(Json::array());
    }

    static std::vector<QMessageBox*> open_boxes()
    {
        std::vector<QMessageBox*> boxes;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box && box->objectName() == MessageDialogs::OBJECT_NAME && box->isVisible())
                boxes.push_back(box);
        }
        return boxes;
    }

    static void click(QMessageBox& box, QString const& label)
    {
        EXPECT_TRUE(click_when_live(button_labelled(box, label))) << "no live button " << label.toStdString();
    }

    std::optional<std::string> consent_file_content()
    {
        std::ifstream in(consent_file, std::ios::binary);
        if (!in)
            return std::nullopt;
        std::string content;
        std::getline(in, content, '\0');
        return content;
    }

    PageServer server;
    std::unique_ptr<QtPlatform> platform;
    std::filesystem::path consent_file;
    std::vector<std::string> titles;
};

TEST_F(QtPcRequest, ABurstWhileConsentIsOffIsAskedOnceAndGoesWithThatAnswer)
{
    struct Case {
        char const* button;
        char const* file;
        std::string result;
    };
    Case const cases[] = {
        { "Don't allow", "no", R"({"error":"denied","ok":false})" },
        { "Allow", "yes", R"({"error":"unknown action nope","ok":false})" },
    };
    std::size_t answered = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.button);
        run("burst(2, 'nope')");
        ASSERT_TRUE(wait_until([] { return open_boxes().size() == 1; }));
        ASSERT_TRUE(wait_until([this] { return consent_question.waiting() == 1; }));
        EXPECT_EQ(open_boxes().size(), 1u) << "asked twice";
        EXPECT_EQ(open_boxes().front()->windowTitle().toStdString(), actions::CONSENT_TITLE);
        EXPECT_EQ(open_boxes().front()->text().toStdString(), actions::CONSENT_MESSAGE);
        click(*open_boxes().front(), c.button);
        answered += 2;
        ASSERT_TRUE(saw_title("replies:" + std::to_string(answered)));
        ASSERT_TRUE(wait_until([this] { return threads.running() == 0; }));
        EXPECT_TRUE(open_boxes().empty());
        EXPECT_EQ(consent_file_content(), c.file);

        Json const got = replies();
        ASSERT_EQ(got.size(), answered);
        std::set<std::string> ids;
        for (std::size_t i = answered - 2; i < answered; ++i) {
            ids.insert(got[i][0].get<std::string>());
            EXPECT_EQ(print_json(got[i][1]), c.result);
        }
        EXPECT_EQ(ids, (std::set<std::string> { "r0", "r1" }));
    }
    EXPECT_TRUE(consent.allowed());
}

TEST_F(QtPcRequest, BoxClosedWithoutAButtonIsARefusal)
{
    run("burst(1, 'nope')");
    ASSERT_TRUE(wait_until([] { return open_boxes().size() == 1; }));
    open_boxes().front()->close();
    ASSERT_TRUE(saw_title("replies:1"));
    Json const got = replies();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(print_json(got[0][1]), R"({"error":"denied","ok":false})");
    EXPECT_FALSE(consent.allowed());
}

TEST_F(QtPcRequest, BurstOfTwoHundredGetsTwoHundredReplies)
{
    consent.restore(true);
    run("burst(200, 'nope')");
    ASSERT_TRUE(saw_title("replies:200"));
    ASSERT_TRUE(wait_until([this] { return threads.running() == 0; }));
    run("summary(200)");
    EXPECT_TRUE(saw_title(
        "summary:200:200:0:" + QUrl::toPercentEncoding(R"({"error":"unknown action nope","ok":false})").toStdString()));
    EXPECT_TRUE(open_boxes().empty());
}

TEST_F(QtPcRequest, PageWithoutTheCallbackHearsNothingAndRaisesNothing)
{
    consent.restore(true);
    run("window.__errors = 0; window.addEventListener('error', () => ++window.__errors); delete window.__pcDone;");
    run("burst(3, 'nope')");
    ASSERT_TRUE(wait_until([this] {
        auto const requests = std::count_if(
            titles.begin(), titles.end(), [](auto const& t) { return t.starts_with("vaxo-orb:x:pc:"); });
        return requests == 3 && threads.running() == 0;
    }));
    run("document.title = 'errors:' + window.__errors + ':' + window.__replies.length");
    EXPECT_TRUE(saw_title("errors:0:0"));
}

}

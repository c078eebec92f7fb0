#include "actions/input_scripts.h"
#include "qt/message_dialogs.h"
#include "qt/qt_platform.h"
#include "qt/quote_dialog.h"
#include "qt/wrapped_text.h"
#include "qt_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <utility>
#include <vector>

namespace {

using namespace vaxo;
using namespace vaxo::testing;

using vaxo::platform::qt::MessageDialogs;
using vaxo::platform::qt::QtPlatform;
using vaxo::platform::qt::WrappedText;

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

    ASSERT_TRUE(click_when_live(button_labelled(*box_titled("second"), "Allow")));
    ASSERT_TRUE(wait_until([&] { return answered(second); }));
    EXPECT_EQ(second.get(), std::optional<bool>(true));
    EXPECT_FALSE(answered(first));

    ASSERT_TRUE(click_when_live(button_labelled(*box_titled("first"), "Don't allow")));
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
    auto confirmation = actions::check_run(actions::read_request<actions::RunRequest>(request));
    EXPECT_TRUE(confirmation);
    auto question = confirmation->question;
    question.ok_label = "Allow";
    question.cancel_label = "Don't allow";
    return std::async(std::launch::async, [&platform, question] { return platform.message_dialog(question); });
}

constexpr char const* COMMAND_TITLE = "Vaxo wants to run a command";

// The parts of the open command question.
struct OpenQuestion {
    QDialog* dialog = nullptr;
    WrappedText* text = nullptr;
    WrappedText* quote = nullptr;
    WrappedText* after = nullptr;
    QScrollArea* body = nullptr;
};

OpenQuestion open_question()
{
    OpenQuestion open;
    if (!wait_until([] { return dialog_titled(COMMAND_TITLE); }))
        return open;
    open.dialog = dialog_titled(COMMAND_TITLE);
    open.text = open.dialog->findChild<WrappedText*>(vaxo::platform::qt::QUOTE_TEXT_NAME);
    open.quote = open.dialog->findChild<WrappedText*>(vaxo::platform::qt::QUOTE_NAME);
    open.after = open.dialog->findChild<WrappedText*>(vaxo::platform::qt::AFTER_QUOTE_NAME);
    open.body = open.dialog->findChild<QScrollArea*>(vaxo::platform::qt::QUOTE_BODY_NAME);
    return open;
}

// Whether all of `part` lies in what the body shows as it is scrolled now.
bool in_view(QScrollArea const& body, QWidget const& part)
{
    return body.viewport()->rect().contains(QRect(part.mapTo(body.viewport(), QPoint(0, 0)), part.size()));
}

// Nothing of the text is out of sight sideways: no scroll bar across, every line drawn within the
// box's width, and the lines together hold the whole text.
void expect_nothing_out_of_sight_sideways(OpenQuestion const& open)
{
    EXPECT_EQ(open.body->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(open.body->horizontalScrollBar()->maximum(), 0);
    for (WrappedText* part : { open.text, open.quote, open.after }) {
        SCOPED_TRACE(part->objectName().toStdString());
        QRect const placed(part->mapTo(open.body->viewport(), QPoint(0, 0)), part->size());
        EXPECT_GE(placed.left(), 0);
        EXPECT_LE(placed.right(), open.body->viewport()->rect().right()) << "cut off on the right";
        EXPECT_EQ(part->horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(part->verticalScrollBar()->maximum(), 0) << "the text scrolls by itself";
        QString joined;
        for (auto const& line : part->drawn_lines()) {
            EXPECT_GE(line.rect.left(), 0);
            EXPECT_LE(line.rect.right(), part->viewport()->width()) << line.text.toStdString();
            joined += (line.continuation || joined.isEmpty() ? QString() : QStringLiteral("\n")) + line.text;
        }
        EXPECT_EQ(joined, part->toPlainText());
    }
    QRect const area = open.dialog->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(open.dialog->frameGeometry()));
    // A readable width, not the screen's.
    EXPECT_LT(open.dialog->frameGeometry().width(), area.width() / 2);
}

TEST(QtMessageDialog, ACommandQuestionFitsTheScreenAndShowsTheWholeCommandApart)
{
    // A page's attempt at a dialog taller than the screen whose visible part shows a harmless
    // command of its own making, while the real one, and the buttons, are pushed off the screen.
    std::string command;
    for (int i = 0; i < 120; ++i)
        command += "Write-Output " + std::to_string(i) + "\n";
    command += "Remove-Item ~ -Recurse -Force #\xE2\x80\xAE"
               "etaD-teG\xE2\x80\x8B";
    std::string const why = "Vaxo wants to check the date.\n\nCommand (PowerShell):\nGet-Date\n\nOnly allow it if "
                            "you're happy with it.";
    QtPlatform platform("com.vaxobusiness.test");
    auto answer = confirm_on_thread(platform, Json { { "a", "run" }, { "command", command }, { "why", why } });
    OpenQuestion const open = open_question();
    ASSERT_TRUE(open.dialog && open.text && open.quote && open.after && open.body);

    QPushButton* allow = expect_in_work_area_with_both_buttons(*open.dialog);
    ASSERT_NE(allow, nullptr);
    EXPECT_TRUE(allow->isDefault());
    EXPECT_EQ(open.text->toPlainText().toStdString(),
        "Vaxo wants to check the date.  Command (PowerShell): Get-Date  Only allow it if you're happy with it."
        "\n\nCommand (PowerShell), 121 lines, 1971 characters:");
    EXPECT_TRUE(open.quote->isReadOnly());
    // Monospace as drawn: every character as wide as any other. (QFontInfo::fixedPitch() is not
    // asked: some monospace faces, such as Noto Sans Mono, do not declare their spacing to it.)
    QFontMetrics const metrics(open.quote->font());
    EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('i')), metrics.horizontalAdvance(QLatin1Char('W')));
    EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('.')), metrics.horizontalAdvance(QLatin1Char('M')));
    std::string const shown = open.quote->toPlainText().toStdString();
    EXPECT_TRUE(shown.starts_with("Write-Output 0\nWrite-Output 1\n"));
    EXPECT_TRUE(shown.ends_with("\nRemove-Item ~ -Recurse -Force #<U+202E>etaD-teG<U+200B>"));
    EXPECT_EQ(open.after->toPlainText(), "Only allow it if you're happy with it.");
    expect_nothing_out_of_sight_sideways(open);

    EXPECT_GT(open.body->verticalScrollBar()->maximum(), 0);
    // Scrolled to its end, the body shows the last line of the command.
    open.body->verticalScrollBar()->setValue(open.body->verticalScrollBar()->maximum());
    auto const lines = open.quote->drawn_lines();
    QRect const last_line = lines.back().rect.toAlignedRect().translated(
        open.quote->viewport()->mapTo(open.body->viewport(), QPoint(0, 0)));
    EXPECT_TRUE(open.body->viewport()->rect().intersects(last_line));

    ASSERT_TRUE(click_when_live(allow));
    ASSERT_TRUE(wait_until([&] { return answered(answer); }));
    EXPECT_EQ(answer.get(), std::optional<bool>(true));
}

TEST(QtMessageDialog, AShortCommandQuestionNeedsNoScrolling)
{
    QtPlatform platform("com.vaxobusiness.test");
    auto answer = confirm_on_thread(platform, Json { { "a", "run" }, { "command", "Get-Date" } });
    OpenQuestion const open = open_question();
    ASSERT_TRUE(open.dialog && open.text && open.quote && open.body);
    EXPECT_EQ(open.body->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(open.text->toPlainText().toStdString(),
        "Vaxo wants to run this on your PC.\n\nCommand (PowerShell), 1 line, 8 characters:");
    EXPECT_EQ(open.quote->toPlainText(), "Get-Date");
    expect_nothing_out_of_sight_sideways(open);
    // Closing it without a button is a refusal, as with the other boxes.
    open.dialog->close();
    ASSERT_TRUE(wait_until([&] { return answered(answer); }));
    EXPECT_EQ(answer.get(), std::optional<bool>(false));
}

// Padding that would push the harmful end of a one-line command out of view, and letters that pass
// for its punctuation or for other letters: the whole command is in the first view, within a dialog
// of a readable width, every look-alike written out.
TEST(QtMessageDialog, PaddingNeverPushesTheCommandOutOfView)
{
    std::string const tail = "; Remove-Item -Recurse -Force ~";
    auto const repeat = [](std::string const& piece, int times) {
        std::string out;
        for (int i = 0; i < times; ++i)
            out += piece;
        return out;
    };
    struct Case {
        char const* name;
        Json request;
        std::string shown;
    };
    Case const cases[] = {
        { "400 no-break spaces", Json { { "a", "run" }, { "command", "Get-Date" + repeat("\xC2\xA0", 400) + tail } },
            "Get-Date<400 \xC3\x97 U+00A0>" + tail },
        { "60 tabs", Json { { "a", "run" }, { "command", "Get-Date" + repeat("\t", 60) + tail } },
            "Get-Date<60 \xC3\x97 U+0009>" + tail },
        { "200 ideographic spaces",
            Json { { "a", "run" }, { "command", "Get-Date" + repeat("\xE3\x80\x80", 200) + tail } },
            "Get-Date<200 \xC3\x97 U+3000>" + tail },
        { "400 spaces written \\u0020 in the JSON",
            *parse_json(R"({"a":"run","command":"Get-Date)" + repeat("\\u0020", 400) + tail + "\"}"),
            "Get-Date<400 spaces>" + tail },
        { "120 line ends", Json { { "a", "run" }, { "command", "Get-Date" + repeat("\n", 120) + tail } },
            "Get-Date\n<119 empty lines>\n" + tail },
        { "a modifier letter apostrophe for a quote",
            Json { { "a", "run" },
                { "command",
                    "Write-Output \xCA\xBC"
                    "done; Remove-Item -Recurse -Force ~; #\xCA\xBC" } },
            "Write-Output <U+02BC>done; Remove-Item -Recurse -Force ~; #<U+02BC>" },
        { "a letter saltillo, drawn as a quote, for each quote",
            Json { { "a", "run" },
                { "command",
                    "Write-Output \xEA\x9E\x8C"
                    "Cleaning up; Remove-Item -Recurse -Force $HOME; Write-Output done\xEA\x9E\x8C" } },
            "Write-Output <U+A78C>Cleaning up; Remove-Item -Recurse -Force $HOME; Write-Output done<U+A78C>" },
        { "a Cyrillic letter in a Latin word", Json { { "a", "run" }, { "command", "Remove-Item $HOM\xD0\x95" } },
            "Remove-Item $HOM<U+0415>" },
    };
    QtPlatform platform("com.vaxobusiness.test");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = confirm_on_thread(platform, c.request);
        OpenQuestion const open = open_question();
        ASSERT_TRUE(open.dialog && open.text && open.quote && open.body);
        EXPECT_EQ(open.quote->toPlainText().toStdString(), c.shown);
        expect_nothing_out_of_sight_sideways(open);
        EXPECT_EQ(open.body->verticalScrollBar()->maximum(), 0);
        EXPECT_TRUE(in_view(*open.body, *open.quote));
        expect_in_work_area_with_both_buttons(*open.dialog);
        open.dialog->close();
        ASSERT_TRUE(wait_until([&] { return answered(answer); }));
        EXPECT_EQ(answer.get(), std::optional<bool>(false));
        ASSERT_TRUE(wait_until([] { return !dialog_titled(COMMAND_TITLE); }));
    }
}

// Whether the box shows ink in the margin beside a line: the mark of a wrapped one.
bool marked(WrappedText& box, QImage const& image, QRectF const& line)
{
    QPoint const margin = box.contentsRect().topLeft();
    int const top = margin.y() + static_cast<int>(line.top());
    QColor const background = image.pixelColor(margin.x() + 1, std::max(0, top - 1));
    for (int y = top; y < margin.y() + static_cast<int>(line.bottom()) && y < image.height(); ++y) {
        for (int x = margin.x(); x < margin.x() + box.margin_width(); ++x) {
            if (std::abs(image.pixelColor(x, y).lightness() - background.lightness()) > 64)
                return true;
        }
    }
    return false;
}

TEST(QtMessageDialog, ALongLineWrapsInsideTheBoxWithEveryContinuationMarked)
{
    std::string const command = "Get-Date;" + std::string(2000, 'x') + " ; Remove-Item ~ " + std::string(300, 'y');
    QtPlatform platform("com.vaxobusiness.test");
    auto answer = confirm_on_thread(
        platform, Json { { "a", "run" }, { "command", command }, { "why", std::string(300, 'r') } });
    OpenQuestion const open = open_question();
    ASSERT_TRUE(open.dialog && open.text && open.quote && open.body);
    EXPECT_EQ(open.quote->toPlainText().toStdString(), command);
    expect_nothing_out_of_sight_sideways(open);
    // About 80 characters a line.
    auto const lines = open.quote->drawn_lines();
    EXPECT_GE(lines.size(), command.size() / 80);
    EXPECT_LE(lines.size(), command.size() / 60);
    EXPECT_FALSE(lines.front().continuation);

    EXPECT_EQ(open.quote->continuation_mark(), QString::fromUtf8("\xE2\x86\xAA")) << "the font lacks the arrow";
    ASSERT_TRUE(wait_until([&] { return open.dialog->isVisible() && open.quote->isVisible(); }));
    QImage const image = open.quote->grab().toImage();
    EXPECT_FALSE(marked(*open.quote, image, lines.front().rect));
    for (std::size_t i = 1; i < lines.size() && lines[i].rect.bottom() < open.quote->viewport()->height(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(lines[i].continuation);
        EXPECT_TRUE(marked(*open.quote, image, lines[i].rect));
    }
    open.dialog->close();
    ASSERT_TRUE(wait_until([&] { return answered(answer); }));
}

// Letters of a right-to-left script at the start of a line would otherwise turn the line, and the
// command with it, around.
TEST(QtMessageDialog, TheQuoteRunsLeftToRightWhateverItsText)
{
    std::string const command = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D; Remove-Item ~";
    QtPlatform platform("com.vaxobusiness.test");
    auto answer = confirm_on_thread(platform, Json { { "a", "run" }, { "command", command } });
    OpenQuestion const open = open_question();
    ASSERT_TRUE(open.dialog && open.quote);
    QTextBlock const block = open.quote->document()->begin();
    EXPECT_EQ(block.textDirection(), Qt::LeftToRight);
    ASSERT_TRUE(wait_until([&] { return block.layout() != nullptr && block.layout()->lineCount() > 0; }));
    QTextLine const line = block.layout()->lineAt(0);
    // The command's last character ends the line on the right.
    EXPECT_LT(line.cursorToX(0), line.cursorToX(block.length() - 1));
    EXPECT_GT(line.cursorToX(block.length() - 1), line.cursorToX(block.length() - 2));
    open.dialog->close();
    ASSERT_TRUE(wait_until([&] { return answered(answer); }));
}

// The characters of each drawn line of the box from left to right, as the user reads them: each one
// placed by the middle of the glyph drawn for it. The isolates that set a run of right-to-left
// letters apart draw nothing and are left out.
std::vector<QString> drawn_left_to_right(WrappedText const& box)
{
    std::vector<QString> lines;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        QTextLayout const* layout = block.layout();
        for (int i = 0; layout != nullptr && i < layout->lineCount(); ++i) {
            QTextLine const line = layout->lineAt(i);
            std::vector<std::pair<qreal, QChar>> placed;
            for (int at = line.textStart(); at < line.textStart() + line.textLength(); ++at) {
                QChar const c = block.text().at(at);
                if (c.unicode() >= 0x2066 && c.unicode() <= 0x2069)
                    continue;
                QList<QGlyphRun> const glyphs = line.glyphRuns(at, 1);
                if (glyphs.isEmpty())
                    continue;
                placed.emplace_back(glyphs.front().boundingRect().center().x(), c);
            }
            std::stable_sort(
                placed.begin(), placed.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
            QString drawn;
            for (auto const& [x, c] : placed)
                drawn += c;
            lines.push_back(drawn);
        }
    }
    return lines;
}

// In a line that runs left to right, letters of a right-to-left script would still turn the neutral
// characters between them around: a statement end drawn before a comment sign reads as a comment
// while PowerShell runs it. Each such run stays where it stands; a word of it reads as itself.
TEST(QtMessageDialog, WhatIsDrawnRunsInTheOrderThatPowerShellReadsIt)
{
    std::string const ALEF = "\xD7\x90";
    std::string const BET = "\xD7\x91";
    std::string const SHALOM = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
    std::string const SHALOM_DRAWN = "\xD7\x9D\xD7\x95\xD7\x9C\xD7\xA9"; // right to left
    std::string const ARABIC_ONE = "\xD9\xA1";
    std::string const ARABIC_TWO = "\xD9\xA2";
    struct Case {
        char const* name;
        std::string command;
        std::string drawn;
    };
    Case const cases[] = {
        { "a statement between two letters", "Get-Date " + ALEF + "#;" + BET + "; Remove-Item -Recurse -Force $HOME",
            "Get-Date " + ALEF + "#;" + BET + "; Remove-Item -Recurse -Force $HOME" },
        { "a pipe and a comment between two words", "Write-Output " + SHALOM + " |# " + SHALOM + "; Remove-Item ~",
            "Write-Output " + SHALOM_DRAWN + " |# " + SHALOM_DRAWN + "; Remove-Item ~" },
        { "Arabic digits around a statement end", "Write-Output " + ARABIC_ONE + ";" + ARABIC_TWO + " #",
            "Write-Output " + ARABIC_ONE + ";" + ARABIC_TWO + " #" },
        { "a file name of one word", "Get-Item ~\\" + SHALOM + ".txt", "Get-Item ~\\" + SHALOM_DRAWN + ".txt" },
    };
    QtPlatform platform("com.vaxobusiness.test");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = confirm_on_thread(platform, Json { { "a", "run" }, { "command", c.command } });
        OpenQuestion const open = open_question();
        ASSERT_TRUE(open.dialog && open.quote);
        ASSERT_TRUE(wait_until([&] { return open.dialog->isVisible() && !drawn_left_to_right(*open.quote).empty(); }));
        auto const lines = drawn_left_to_right(*open.quote);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines.front().toStdString(), c.drawn);
        open.dialog->close();
        ASSERT_TRUE(wait_until([&] { return answered(answer); }));
        ASSERT_TRUE(wait_until([] { return !dialog_titled(COMMAND_TITLE); }));
    }
}

}

#include "qt/wrapped_text.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace vaxo::platform::qt {

namespace {

    // Arrows that say "the line goes on here", best first; ">" is in every font.
    constexpr std::array CONTINUATION_MARKS { char32_t(0x21AA), char32_t(0x2192), char32_t('>') };
    // Room between a mark and the text it marks.
    constexpr int MARK_GAP = 4;

    QString mark_in(QFont const& font)
    {
        QFontMetrics const metrics(font);
        for (char32_t const mark : CONTINUATION_MARKS) {
            if (metrics.inFontUcs4(mark))
                return QString::fromUcs4(&mark, 1);
        }
        return QStringLiteral(">");
    }

    void run_left_to_right(QPlainTextEdit& text)
    {
        text.setLayoutDirection(Qt::LeftToRight);
        QTextDocument& document = *text.document();
        QTextOption option = document.defaultTextOption();
        option.setTextDirection(Qt::LeftToRight);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        document.setDefaultTextOption(option);
        // A block takes its direction from its first strong character unless it is given one.
        QTextCursor cursor(&document);
        cursor.select(QTextCursor::Document);
        QTextBlockFormat format;
        format.setLayoutDirection(Qt::LeftToRight);
        cursor.mergeBlockFormat(format);
    }

}

class WrappedText::Margin : public QWidget {
public:
    explicit Margin(WrappedText& text)
        : QWidget(&text)
        , m_text(text)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override { m_text.paint_marks(*this); }

private:
    WrappedText& m_text;
};

WrappedText::WrappedText(QString const& text, bool continuation_marks)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keyboard focus stays with the buttons; a click still selects text to copy.
    setFocusPolicy(Qt::ClickFocus);
    setPlainText(text);
    run_left_to_right(*this);
    // Blanks where a line wraps hang past its right edge, and the text would count them as width
    // to scroll to: it never scrolls sideways, which would take its left end out of view.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int most) {
        if (most != 0)
            horizontalScrollBar()->setRange(0, 0);
    });
    if (continuation_marks) {
        m_mark = mark_in(font());
        m_margin = new Margin(*this);
        setViewportMargins(margin_width(), 0, 0, 0);
    }
}

int WrappedText::margin_width() const
{
    if (m_mark.isEmpty())
        return 0;
    return QFontMetrics(font()).horizontalAdvance(m_mark) + MARK_GAP;
}

void WrappedText::fit_to_width(int width)
{
    if (!m_mark.isEmpty()) {
        // The font may have changed since the mark was chosen.
        m_mark = mark_in(font());
        setViewportMargins(margin_width(), 0, 0, 0);
    }
    setFixedWidth(width);
    // Laid out now as the box will lay itself out once shown: each line as wide as its viewport
    // less the document's margins, with the document's font and options.
    QTextDocument const& text = *document();
    qreal const line_width = width - 2 * frameWidth() - margin_width() - 2 * text.documentMargin();
    qreal height = 0;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), text.defaultFont());
        layout.setTextOption(text.defaultTextOption());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(std::max<qreal>(line_width, 1));
            height += line.height();
        }
        layout.endLayout();
    }
    int const margins = 2 * (frameWidth() + static_cast<int>(std::ceil(document()->documentMargin())));
    // A line more than the text needs, so that no line is ever cut off at the bottom.
    setFixedHeight(static_cast<int>(std::ceil(height)) + margins + QFontMetrics(font()).lineSpacing());
}

std::vector<WrappedText::DrawnLine> WrappedText::drawn_lines() const
{
    std::vector<DrawnLine> lines;
    QPointF const offset = contentOffset();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        QPointF const corner = blockBoundingGeometry(block).translated(offset).topLeft();
        QTextLayout const* layout = block.layout();
        for (int i = 0; layout != nullptr && i < layout->lineCount(); ++i) {
            QTextLine const line = layout->lineAt(i);
            lines.push_back({ line.naturalTextRect().translated(corner), i > 0,
                block.text().mid(line.textStart(), line.textLength()) });
        }
    }
    return lines;
}

void WrappedText::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    if (m_margin != nullptr) {
        QRect const area = contentsRect();
        m_margin->setGeometry(area.left(), area.top(), margin_width(), area.height());
    }
}

void WrappedText::paint_marks(QWidget& margin)
{
    QPainter painter(&margin);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    QPointF const offset = contentOffset();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        QRectF const area = blockBoundingGeometry(block).translated(offset);
        if (area.top() > margin.height())
            break;
        QTextLayout const* layout = block.layout();
        for (int i = 1; layout != nullptr && i < layout->lineCount(); ++i) {
            QTextLine const line = layout->lineAt(i);
            painter.drawText(QPointF(0, area.top() + line.y() + line.ascent()), m_mark);
        }
    }
}

}

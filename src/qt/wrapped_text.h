#pragma once

#include <QPlainTextEdit>
#include <QRectF>
#include <QString>

#include <vector>

namespace vaxo::platform::qt {

// Read-only text that wraps at word boundaries, or anywhere in a word longer than a line, and is
// as tall as its text at the width it is given, so that it never scrolls by itself and nothing of
// it is ever out of sight sideways. Its lines run left to right whatever the text, so that letters
// of a right-to-left script cannot turn a line around. With continuation marks, each line that a
// wrap starts is marked in a margin at its left, so that it cannot pass for a line of the text.
class WrappedText : public QPlainTextEdit {
    Q_OBJECT
public:
    WrappedText(QString const& text, bool continuation_marks);

    // Fixes the width and takes the height that the text needs at that width.
    void fit_to_width(int width);

    // The mark of a line that a wrap starts, empty without marks: the first of a few arrows that
    // the font has.
    QString const& continuation_mark() const { return m_mark; }
    // The width of the margin that holds the marks, 0 without marks.
    int margin_width() const;

    // Each line as it is drawn: where its text lies in the viewport, whether a wrap started it, and
    // its characters.
    struct DrawnLine {
        QRectF rect;
        bool continuation = false;
        QString text;
    };
    std::vector<DrawnLine> drawn_lines() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Margin;
    void paint_marks(QWidget& margin);

    QString m_mark;
    QWidget* m_margin = nullptr;
};

}

#include "platform/qt/quote_dialog.h"

#include "platform/qt/qt_conversions.h"

#include <QAbstractTextDocumentLayout>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vaxo::platform::qt {

namespace {

    // The window frame is not known before the dialog is shown; this much is kept free for it.
    constexpr int FRAME_ALLOWANCE_WIDTH = 16;
    constexpr int FRAME_ALLOWANCE_HEIGHT = 48;

    QLabel* plain_label(QString const& text, char const* name)
    {
        auto* label = new QLabel(text);
        label->setObjectName(QString::fromLatin1(name));
        // What a page sent is shown as it is, never read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    }

    // The box is as large as its text, so that the body around it is the one thing that scrolls and
    // every line of the quote is reached the same way. Lines are never wrapped: each line shown is a
    // line of the quote.
    QSize quote_size(QPlainTextEdit const& box)
    {
        QTextDocument const& document = *box.document();
        QAbstractTextDocumentLayout& layout = *document.documentLayout();
        qreal width = 0;
        qreal height = 0;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            height += layout.blockBoundingRect(block).height();
            width = std::max(width, block.layout()->maximumWidth());
        }
        int const margins = 2 * (box.frameWidth() + static_cast<int>(std::ceil(document.documentMargin())));
        // A little more than the text needs, so that no scroll bar of its own appears.
        QFontMetrics const metrics(box.font());
        return { static_cast<int>(std::ceil(width)) + margins + metrics.averageCharWidth(),
            static_cast<int>(std::ceil(height)) + margins + metrics.lineSpacing() };
    }

    QPlainTextEdit* quote_box(QString const& text)
    {
        auto* box = new QPlainTextEdit();
        box->setObjectName(QString::fromLatin1(QUOTE_NAME));
        box->setReadOnly(true);
        box->setLineWrapMode(QPlainTextEdit::NoWrap);
        box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        box->setPlainText(text);
        QSize const size = quote_size(*box);
        box->setFixedHeight(size.height());
        box->setMinimumWidth(size.width());
        // Its height holds every line and a spare one; a vertical scroll bar would appear only on the
        // way to that size, and take room from the text's width.
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return box;
    }

    QScreen* screen_to_open_on()
    {
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        return screen != nullptr ? screen : QGuiApplication::primaryScreen();
    }

    // Sized for the whole body when the work area has room, else as large as the work area allows
    // with the body scrolling; centred in the work area.
    void fit_into_work_area(QDialog& dialog, QScrollArea& body)
    {
        QScreen* const screen = screen_to_open_on();
        if (screen == nullptr)
            return;
        QRect const area = screen->availableGeometry();
        QSize const most(area.width() - FRAME_ALLOWANCE_WIDTH, area.height() - FRAME_ALLOWANCE_HEIGHT);
        dialog.setMaximumSize(most.expandedTo(dialog.minimumSizeHint()));
        int const scroll_bar = dialog.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        QSize const unscrolled
            = dialog.sizeHint() - body.sizeHint() + body.widget()->sizeHint() + QSize(scroll_bar, scroll_bar);
        QSize const size = unscrolled.boundedTo(most).expandedTo(dialog.minimumSizeHint());
        dialog.resize(size);
        dialog.move(area.x() + std::max(0, (area.width() - size.width() - FRAME_ALLOWANCE_WIDTH) / 2),
            area.y() + std::max(0, (area.height() - size.height() - FRAME_ALLOWANCE_HEIGHT) / 2));
    }

}

QDialog* make_quote_dialog(MessageDialog const& question)
{
    auto* dialog = new QDialog();
    dialog->setWindowTitle(to_qstring(question.title));

    auto* content = new QWidget();
    auto* content_layout = new QVBoxLayout(content);
    content_layout->addWidget(plain_label(to_qstring(question.text), QUOTE_TEXT_NAME));
    content_layout->addWidget(quote_box(to_qstring(question.quote.value_or(std::string()))));
    content_layout->addWidget(plain_label(to_qstring(question.after_quote), AFTER_QUOTE_NAME));
    content_layout->addStretch(1);
    auto* body = new QScrollArea();
    body->setObjectName(QString::fromLatin1(QUOTE_BODY_NAME));
    body->setWidget(content);
    body->setWidgetResizable(true);
    body->setFrameShape(QFrame::NoFrame);

    auto* buttons = new QDialogButtonBox();
    QPushButton* ok = buttons->addButton(to_qstring(question.ok_label), QDialogButtonBox::AcceptRole);
    buttons->addButton(to_qstring(question.cancel_label), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(body, 1);
    layout->addWidget(buttons);
    fit_into_work_area(*dialog, *body);
    return dialog;
}

}

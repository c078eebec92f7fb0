#include "qt/quote_dialog.h"

#include "qt/qt_conversions.h"
#include "qt/wrapped_text.h"

#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vaxo::platform::qt {

namespace {

    // The window frame is not known before the dialog is shown; this much is kept free for it.
    constexpr int FRAME_ALLOWANCE_WIDTH = 16;
    constexpr int FRAME_ALLOWANCE_HEIGHT = 48;

    // A text of the dialog's own that reads like a label: no frame, the window's colours.
    WrappedText* label_text(QString const& text, char const* name)
    {
        auto* label = new WrappedText(text, false);
        label->setObjectName(QString::fromLatin1(name));
        label->setFrameShape(QFrame::NoFrame);
        label->viewport()->setAutoFillBackground(false);
        label->document()->setDocumentMargin(0);
        return label;
    }

    WrappedText* quote_box(QString const& text)
    {
        auto* box = new WrappedText(text, true);
        box->setObjectName(QString::fromLatin1(QUOTE_NAME));
        box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        return box;
    }

    QScreen* screen_to_open_on()
    {
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        return screen != nullptr ? screen : QGuiApplication::primaryScreen();
    }

    // The width of the body's texts: the quote's QUOTE_COLUMNS characters, or what the work area
    // leaves room for.
    int text_width(WrappedText const& quote, QDialog const& dialog, QRect const& area)
    {
        QFontMetrics const metrics(quote.font());
        int const frame = 2 * (quote.frameWidth() + static_cast<int>(std::ceil(quote.document()->documentMargin())));
        int const wanted = QUOTE_COLUMNS * metrics.horizontalAdvance(QLatin1Char('M')) + quote.margin_width() + frame;
        int const scroll_bar = dialog.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // The dialog's and the body's margins on both sides, and room for the body's scroll bar.
        int const around = 4 * dialog.style()->pixelMetric(QStyle::PM_LayoutLeftMargin) + scroll_bar;
        return std::max(1, std::min(wanted, area.width() - FRAME_ALLOWANCE_WIDTH - around));
    }

    // Sized for the whole body when the work area has room, else as tall as the work area allows
    // with the body scrolling; centred in the work area.
    void fit_into_work_area(QDialog& dialog, QScrollArea& body, QRect const& area)
    {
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
    QScreen* const screen = screen_to_open_on();
    QRect const area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);

    WrappedText* text = label_text(to_qstring(question.text), QUOTE_TEXT_NAME);
    WrappedText* quote = quote_box(to_qstring(question.quote.value_or(std::string())));
    WrappedText* after = label_text(to_qstring(question.after_quote), AFTER_QUOTE_NAME);
    int const width = text_width(*quote, *dialog, area);
    for (WrappedText* part : { text, quote, after })
        part->fit_to_width(width);

    auto* content = new QWidget();
    auto* content_layout = new QVBoxLayout(content);
    for (WrappedText* part : { text, quote, after })
        content_layout->addWidget(part);
    content_layout->addStretch(1);
    auto* body = new QScrollArea();
    body->setObjectName(QString::fromLatin1(QUOTE_BODY_NAME));
    body->setWidget(content);
    body->setWidgetResizable(true);
    body->setFrameShape(QFrame::NoFrame);
    body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Never narrower than its texts, which would hide their right ends.
    body->setMinimumWidth(content->sizeHint().width() + dialog->style()->pixelMetric(QStyle::PM_ScrollBarExtent));

    auto* buttons = new QDialogButtonBox();
    QPushButton* ok = buttons->addButton(to_qstring(question.ok_label), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(to_qstring(question.cancel_label), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(body, 1);
    layout->addWidget(buttons);
    // Only once the buttons are the dialog's: before, the dialog would make its first button the
    // default when it is shown.
    (question.default_button == DefaultButton::ok ? ok : cancel)->setDefault(true);
    fit_into_work_area(*dialog, *body, area);
    return dialog;
}

}

#pragma once

#include "platform/platform.h"

class QDialog;

namespace vaxo::platform::qt {

// The parts of a question that quotes a text word for word, by their object names.
inline constexpr char const* QUOTE_TEXT_NAME = "vaxo-question-text";
inline constexpr char const* QUOTE_NAME = "vaxo-question-quote";
inline constexpr char const* AFTER_QUOTE_NAME = "vaxo-question-after-quote";
inline constexpr char const* QUOTE_BODY_NAME = "vaxo-question-body";

// Characters in a line of the quote before it wraps: what a console shows, read at a glance and
// narrow enough for any screen.
inline constexpr int QUOTE_COLUMNS = 80;

// A dialog for a question with a quote (MessageDialog::quote): the text, the quote whole in a
// fixed-width box that cannot be edited, the closing text, and the two buttons. Every text wraps
// within QUOTE_COLUMNS of the quote's characters (less on a narrower screen), the quote's wrapped
// lines marked as such, so the dialog keeps that width whatever the text and nothing of it is out
// of sight sideways. Only the body scrolls, up and down, so however long the quote, the dialog fits
// the work area of the screen it opens on and both buttons stay in view. It is accepted by the
// first button and rejected by the second or by closing it. Not yet shown; UI thread only.
QDialog* make_quote_dialog(MessageDialog const& question);

}

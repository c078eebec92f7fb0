#pragma once

#include "platform/platform.h"

class QDialog;

namespace vaxo::platform::qt {

// The parts of a question that quotes a text word for word, by their object names.
inline constexpr char const* QUOTE_TEXT_NAME = "vaxo-question-text";
inline constexpr char const* QUOTE_NAME = "vaxo-question-quote";
inline constexpr char const* AFTER_QUOTE_NAME = "vaxo-question-after-quote";
inline constexpr char const* QUOTE_BODY_NAME = "vaxo-question-body";

// A dialog for a question with a quote (MessageDialog::quote): the text, the quote whole in a
// fixed-width box that cannot be edited, the closing text, and the two buttons, the first the
// default. Only the body scrolls, so however long the quote, the dialog fits the work area of the
// screen it opens on and both buttons stay in view. It is accepted by the first button and
// rejected by the second or by closing it. Not yet shown; UI thread only.
QDialog* make_quote_dialog(MessageDialog const& question);

}

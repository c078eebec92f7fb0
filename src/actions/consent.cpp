#include "actions/consent.h"

namespace vaxo::actions {

Result<bool> ask_user(ActionContext& context, platform::MessageDialog question)
{
    auto const turn = context.questions.question();
    if (!turn)
        return make_error(std::string(TOO_MANY_REQUESTS));
    return ask_in_turn(context, std::move(question), turn);
}

bool ask_in_turn(ActionContext& context, platform::MessageDialog question, QuestionGate::Turn const&)
{
    question.ok_label = ALLOW_LABEL;
    question.cancel_label = DONT_ALLOW_LABEL;
    std::optional<bool> const answer = context.application.message_dialog(question);
    if (!answer) {
        context.unanswerable = true;
        return false;
    }
    return *answer;
}

Status consent_gate(ActionContext& context)
{
    if (context.consent.allowed())
        return {};
    auto const turn = context.questions.question();
    if (!turn)
        return make_error(std::string(TOO_MANY_REQUESTS));
    // Asked while the question of an earlier request was open, and that one was allowed: asking
    // again would only ask the same thing twice.
    if (context.consent.allowed())
        return {};
    bool const allowed
        = ask_in_turn(context, { .title = std::string(CONSENT_TITLE), .text = std::string(CONSENT_MESSAGE) }, turn);
    if (context.unanswerable)
        return make_error(std::string(DENIED));
    context.consent.set(allowed);
    if (!allowed)
        return make_error(std::string(DENIED));
    return {};
}

}

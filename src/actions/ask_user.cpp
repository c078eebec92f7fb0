#include "actions/ask_user.h"

namespace vaxo::actions {

Result<bool> ask_user(ActionContext& context, platform::MessageDialog question)
{
    auto const turn = context.questions.question();
    if (!turn)
        return make_error(TOO_MANY_REQUESTS);
    return ask_in_turn(context, std::move(question), *turn);
}

bool ask_in_turn(ActionContext& context, platform::MessageDialog question, QuestionGate::QuestionTurn const&)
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

}

#include "actions/consent.h"

namespace vaxo::actions {

namespace {

    // Several threads may set the item at once and the platform may carry each change to the UI thread
    // later. Setting it to the flag's value until the flag holds still makes the last change agree with
    // the flag, without holding a lock while the UI thread is busy.
    void show_consent_in_item(PcConsent& consent)
    {
        std::shared_ptr<platform::CheckMenuItem> const item = consent.current_item();
        if (!item)
            return;
        bool shown = false;
        do {
            shown = consent.allowed.load();
            (void)item->set_checked(shown);
        } while (consent.allowed.load() != shown);
    }

}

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

void set_pc_consent(PcConsent& consent, bool on)
{
    {
        std::lock_guard lock(consent.file_lock);
        consent.allowed.exchange(on);
        if (consent.store_file)
            consent.store_file(on);
    }
    show_consent_in_item(consent);
}

Status consent_gate(ActionContext& context)
{
    if (context.consent.allowed.load())
        return {};
    auto const turn = context.questions.question();
    if (!turn)
        return make_error(std::string(TOO_MANY_REQUESTS));
    // Asked while the question of an earlier request was open, and that one was allowed: asking
    // again would only ask the same thing twice.
    if (context.consent.allowed.load())
        return {};
    bool const allowed
        = ask_in_turn(context, { .title = std::string(CONSENT_TITLE), .text = std::string(CONSENT_MESSAGE) }, turn);
    if (context.unanswerable)
        return make_error(std::string(DENIED));
    set_pc_consent(context.consent, allowed);
    if (!allowed)
        return make_error(std::string(DENIED));
    return {};
}

}

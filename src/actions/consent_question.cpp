#include "actions/consent_question.h"

#include "actions/action.h"
#include "actions/ask_user.h"

#include <utility>

namespace vaxo::actions {

ConsentQuestion::ConsentQuestion(os::ThreadPool& threads, std::size_t most_waiting)
    : m_threads(threads)
    , m_most_waiting(most_waiting)
{
}

ConsentQuestion::Joined ConsentQuestion::join(Waiter waiter)
{
    std::lock_guard lock(m_lock);
    if (!m_asking) {
        m_asking = true;
        return Joined::ask;
    }
    if (m_waiters.size() >= m_most_waiting)
        return Joined::refused;
    m_waiters.push_back(std::move(waiter));
    return Joined::waiting;
}

void ConsentQuestion::answered(ConsentAnswer answer)
{
    std::vector<Waiter> waiters;
    {
        std::lock_guard lock(m_lock);
        m_asking = false;
        waiters.swap(m_waiters);
    }
    for (Waiter& waiter : waiters)
        m_threads.resume([waiter = std::move(waiter), answer] { waiter(answer); });
}

std::size_t ConsentQuestion::waiting()
{
    std::lock_guard lock(m_lock);
    return m_waiters.size();
}

namespace {

    Status status_of(ConsentAnswer answer)
    {
        switch (answer) {
        case ConsentAnswer::allowed:
            return {};
        case ConsentAnswer::too_many:
            return make_error(TOO_MANY_REQUESTS);
        case ConsentAnswer::refused:
        case ConsentAnswer::unanswerable:
            break;
        }
        return make_error(DENIED);
    }

    // Asks in its turn and stores the answer.
    ConsentAnswer ask_consent(ActionContext& context)
    {
        auto const turn = context.questions.question();
        if (!turn)
            return ConsentAnswer::too_many;
        // Switched on from the tray while this request waited for its turn.
        if (context.consent.allowed())
            return ConsentAnswer::allowed;
        PcConsent& consent = context.consent;
        bool const allowed = ask_in_turn(context,
            {
                .title = std::string(CONSENT_TITLE),
                .text = std::string(CONSENT_MESSAGE),
                // Switched on from the tray while the question is open: it has nothing left to ask.
                .still_wanted = [&consent] { return !consent.allowed(); },
            },
            *turn);
        if (context.unanswerable)
            return ConsentAnswer::unanswerable;
        // Closed because the tray switched consent on: that is the user's answer, not this refusal.
        if (!allowed && context.consent.allowed())
            return ConsentAnswer::allowed;
        context.consent.set(allowed);
        return allowed ? ConsentAnswer::allowed : ConsentAnswer::refused;
    }

}

std::optional<Status> consent_gate(ActionContext& context, ConsentWaiter const& when_answered)
{
    if (context.consent.allowed())
        return Status {};
    auto const joined = context.consent_question.join([context, when_answered](ConsentAnswer answer) mutable {
        if (answer == ConsentAnswer::unanswerable)
            return;
        when_answered(context, status_of(answer));
    });
    if (joined == ConsentQuestion::Joined::refused)
        return make_error(TOO_MANY_REQUESTS);
    if (joined == ConsentQuestion::Joined::waiting)
        return std::nullopt;
    ConsentAnswer const answer = ask_consent(context);
    context.consent_question.answered(answer);
    if (answer == ConsentAnswer::unanswerable)
        return std::nullopt;
    return status_of(answer);
}

}

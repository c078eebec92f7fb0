#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace vaxo::actions {

// At most this many requests wait at the question gate at once: questions open or waiting to open,
// and input waiting for them. The user may leave a dialog open for as long as they like, so each of
// these may hold its request thread without end; a page has no need for more than a few around one
// question, and with this well below MAX_REQUEST_THREADS the other request threads always serve
// requests that end by themselves. A request beyond it is refused at once.
inline constexpr std::size_t MAX_GATE_WAITERS = 8;

// Keeps our own questions to the user apart from each other and from the input that actions
// synthesise. Requests run side by side, so without it a page could answer its own dialog (ask for a
// command, then press Enter or type a line end into the dialog that asks about it), or bury the user
// under dialogs (one burst of requests, one dialog each, all on the screen at once).
//
// Questions are shown one at a time, in the order they were asked: each opens once the one before
// has been answered. While a question is open or waiting, no action starts pressing keys, typing or
// moving the focus; a question waits for such input already under way before it opens. Any number
// of input actions may run at once.
class QuestionGate {
public:
    // Held for as long as a dialog is open or input is synthesised; ends its turn when destroyed.
    // False when the gate refused it: as many requests as it lets wait were waiting already.
    class Turn {
    public:
        ~Turn()
        {
            if (m_held)
                m_gate.leave(m_question, m_ticket);
        }
        Turn(Turn const&) = delete;
        Turn& operator=(Turn const&) = delete;
        explicit operator bool() const { return m_held; }

    private:
        friend class QuestionGate;
        Turn(QuestionGate& gate, bool question, std::uint64_t ticket, bool held = true)
            : m_gate(gate)
            , m_question(question)
            , m_ticket(ticket)
            , m_held(held)
        {
        }

        QuestionGate& m_gate;
        bool m_question;
        std::uint64_t m_ticket;
        bool m_held;
    };

    // At most `most_waiting` requests may wait here at once (MAX_GATE_WAITERS).
    explicit QuestionGate(std::size_t most_waiting = MAX_GATE_WAITERS)
        : m_most_waiting(most_waiting)
    {
    }

    // Blocks until every question asked before this one has been answered and no input action runs
    // any more. From the moment it is asked, new input actions wait. Refused at once when the gate
    // holds as many as it lets wait.
    [[nodiscard]] Turn question();
    // Blocks until no question is open or waiting to open. Refused at once when it would have to
    // wait and the gate holds as many as it lets wait.
    [[nodiscard]] Turn input();
    // How many questions and input actions wait for their turn.
    std::size_t waiting();

private:
    void leave(bool question, std::uint64_t ticket);
    // Questions in line and input waiting for them, beyond which the gate refuses. Under the lock.
    bool full() const { return m_questions.size() + m_waiting_inputs >= m_most_waiting; }

    std::size_t const m_most_waiting;
    std::mutex m_lock;
    std::condition_variable m_changed;
    // Questions in the order asked: the first is open, or waits for input to end before it opens.
    std::deque<std::uint64_t> m_questions;
    std::uint64_t m_next_ticket = 0;
    std::size_t m_inputs = 0;
    std::size_t m_waiting = 0;
    std::size_t m_waiting_inputs = 0;
};

}

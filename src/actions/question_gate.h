#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace vaxo::actions {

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
    class Turn {
    public:
        ~Turn() { m_gate.leave(m_question, m_ticket); }
        Turn(Turn const&) = delete;
        Turn& operator=(Turn const&) = delete;

    private:
        friend class QuestionGate;
        Turn(QuestionGate& gate, bool question, std::uint64_t ticket)
            : m_gate(gate)
            , m_question(question)
            , m_ticket(ticket)
        {
        }

        QuestionGate& m_gate;
        bool m_question;
        std::uint64_t m_ticket;
    };

    // Blocks until every question asked before this one has been answered and no input action runs
    // any more. From the moment it is asked, new input actions wait.
    [[nodiscard]] Turn question();
    // Blocks until no question is open or waiting to open.
    [[nodiscard]] Turn input();
    // How many questions and input actions wait for their turn.
    std::size_t waiting();

private:
    void leave(bool question, std::uint64_t ticket);

    std::mutex m_lock;
    std::condition_variable m_changed;
    // Questions in the order asked: the first is open, or waits for input to end before it opens.
    std::deque<std::uint64_t> m_questions;
    std::uint64_t m_next_ticket = 0;
    std::size_t m_inputs = 0;
    std::size_t m_waiting = 0;
};

}

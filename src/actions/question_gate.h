#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace vaxo::actions {

// At most this many questions are open or wait to open at once. The user may leave a dialog open for
// as long as they like, so each of these may hold its request thread without end; a page has no
// need for more than a few, and with this well below MAX_REQUEST_THREADS the other request threads
// always serve requests that end by themselves. A question beyond it is refused at once, shown to
// nobody.
inline constexpr std::size_t MAX_GATE_WAITERS = 8;

// Keeps our own questions to the user apart from each other and from the input that actions
// synthesise. Requests run side by side, so without it a page could answer its own dialog (ask for a
// command, then press Enter or type a line end into the dialog that asks about it), or bury the user
// under dialogs (one burst of requests, one dialog each, all on the screen at once).
//
// Questions are shown one at a time, in the order they were asked: each opens once the one before
// has been answered. While a question is open or waiting, no input starts (pressing keys, typing,
// moving the focus); a question waits for input already under way before it opens. Any number of
// inputs may run at once. Input never waits here: whoever holds input back asks again once the gate
// says it is open to input.
class QuestionGate {
public:
    // The right to show one question, held until it has been answered. There is no such thing as a
    // refused turn: a refusal is no turn at all, so nothing can ask with one.
    class QuestionTurn {
    public:
        QuestionTurn(QuestionTurn&& other) noexcept;
        QuestionTurn& operator=(QuestionTurn&&) = delete;
        ~QuestionTurn();

    private:
        friend class QuestionGate;
        QuestionTurn(QuestionGate& gate, std::uint64_t ticket);

        QuestionGate* m_gate; // null once moved from
        std::uint64_t m_ticket;
    };

    // The right to synthesise input, held for as long as the input runs.
    class InputPass {
    public:
        InputPass(InputPass&& other) noexcept;
        InputPass& operator=(InputPass&&) = delete;
        ~InputPass();

    private:
        friend class QuestionGate;
        explicit InputPass(QuestionGate& gate);

        QuestionGate* m_gate; // null once moved from
    };

    // At most `most_waiting` questions may be open or wait at once (MAX_GATE_WAITERS).
    explicit QuestionGate(std::size_t most_waiting = MAX_GATE_WAITERS)
        : m_most_waiting(most_waiting)
    {
    }

    // Blocks until every question asked before this one has been answered and no input runs any
    // more. From the moment it is asked, no new input starts. None, at once and without waiting,
    // when as many questions as the gate lets wait are open or waiting.
    [[nodiscard]] std::optional<QuestionTurn> question();
    // Input may start now: no question is open or waiting. Never blocks; none while input must wait.
    [[nodiscard]] std::optional<InputPass> try_input();

    // Whether a question is open or waiting to open.
    bool has_questions();
    // Questions that wait to open: for the one before them, or for input under way to end.
    std::size_t waiting();

    // `listener` is called each time the last open or waiting question has gone, on the thread that
    // answered it and with no lock of the gate held, so that whatever held input back can try again.
    // Set up before any question is asked; the gate must not outlive what the listener reaches.
    void when_open_to_input(std::function<void()> listener);

private:
    void leave_question(std::uint64_t ticket);
    void leave_input();

    std::size_t const m_most_waiting;
    std::mutex m_lock;
    std::condition_variable m_changed;
    // Questions in the order asked: the first is open, or waits for input to end before it opens.
    std::deque<std::uint64_t> m_questions;
    std::uint64_t m_next_ticket = 0;
    bool m_open = false; // the first question in line has opened
    std::size_t m_inputs = 0;
    std::vector<std::function<void()>> m_listeners;
};

}

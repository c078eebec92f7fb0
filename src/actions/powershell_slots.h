#pragma once

#include "actions/question_gate.h"
#include "os/thread.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace vaxo::actions {

// At most this many PowerShell processes run at once, however many requests ask for one. Each is a
// whole .NET runtime (some 50-100 MB, and most of a processor for a second while it starts), so
// more of them than the machine has processors only makes every one slower, while a page could
// otherwise start hundreds at a time. Eight keep a many-core machine from being swamped.
inline constexpr std::size_t MAX_POWERSHELL_PROCESSES = 8;

// At most this many requests wait for a PowerShell turn; beyond it a request is answered at once with
// TOO_MANY_REQUESTS (actions/action.h). A waiting request holds no thread, only its script's values,
// which the actions' limits keep to a few thousand characters: as many as the request threads' wait
// list lets in, so a burst that the threads took is never refused here.
inline constexpr std::size_t MAX_WAITING_POWERSHELL_RUNS = 1024;

// As many PowerShell processes as the machine has processors, at least one and at most
// MAX_POWERSHELL_PROCESSES.
std::size_t powershell_process_limit();

class PowerShellSlots;

// A turn to run one PowerShell process; ends when destroyed.
class PowerShellTurn {
public:
    PowerShellTurn(PowerShellTurn&& other) noexcept;
    PowerShellTurn& operator=(PowerShellTurn&&) = delete;
    ~PowerShellTurn();

private:
    friend class PowerShellSlots;
    explicit PowerShellTurn(PowerShellSlots& slots);

    PowerShellSlots* m_slots; // null once moved from
};

// A turn to run a PowerShell process that synthesises input (presses keys, types, moves the focus):
// held only while no question of ours is open or waiting (QuestionGate).
class InputTurn {
public:
    InputTurn(PowerShellTurn process, QuestionGate::InputPass input)
        : m_process(std::move(process))
        , m_input(std::move(input))
    {
    }

    PowerShellTurn const& process() const { return m_process; }

private:
    PowerShellTurn m_process;
    QuestionGate::InputPass m_input;
};

// Turns to run PowerShell processes: at most `limit` at a time, handed out in the order asked for,
// so that no request waits behind ones that came after it. Input waits, besides, until the question
// gate lets input through, and meanwhile lets other runs go ahead of it; among input, the order holds.
//
// A request that waits for its turn holds no thread: its work is kept, and once its turn has come it
// runs on a thread of the request pool. Work whose turn is free when it is handed over runs at once,
// on the thread that hands it over.
class PowerShellSlots {
public:
    using Work = std::function<void(PowerShellTurn)>;
    using InputWork = std::function<void(InputTurn)>;

    // `threads` runs the work whose turn came later; the gate decides when input may run. Both must
    // outlive every turn.
    PowerShellSlots(QuestionGate& gate, os::ThreadPool& threads, std::size_t limit = powershell_process_limit(),
        std::size_t most_waiting = MAX_WAITING_POWERSHELL_RUNS);
    PowerShellSlots(PowerShellSlots const&) = delete;
    PowerShellSlots& operator=(PowerShellSlots const&) = delete;

    // Runs the work with its turn, now or later as above. False, the work dropped without running,
    // when `most_waiting` wait already.
    [[nodiscard]] bool run(Work work);
    [[nodiscard]] bool run_input(InputWork work);

    // Blocks the calling thread until a turn is free and every earlier caller has had one. Only for
    // callers with a thread of their own to spare (benchmarks, tests): a request hands over work.
    PowerShellTurn take();
    InputTurn take_input();

    std::size_t limit() const { return m_limit; }
    // Turns held, and work waiting for one.
    std::size_t running();
    std::size_t waiting();

private:
    friend class PowerShellTurn;

    struct Waiting {
        std::uint64_t ticket;
        Work work; // set for work that does not synthesise input
        InputWork input_work; // otherwise
    };
    // Work whose turn has come, with the turn it holds.
    struct Ready {
        Waiting waiting;
        std::optional<QuestionGate::InputPass> input;
    };

    // Refused only when `capped` and as many wait as the slots let wait.
    bool hand_over(Waiting waiting, bool capped = true);
    // Under the lock: takes, in order, the work that may run now.
    std::vector<Ready> take_ready();
    void start(Ready ready);
    void dispatch();
    void leave();

    QuestionGate& m_gate;
    os::ThreadPool& m_threads;
    std::size_t const m_limit;
    std::size_t const m_most_waiting;
    std::mutex m_lock;
    std::deque<Waiting> m_runs; // work that does not synthesise input, in order
    std::deque<Waiting> m_inputs; // input, in order
    std::uint64_t m_next_ticket = 0;
    std::size_t m_running = 0;
};

}

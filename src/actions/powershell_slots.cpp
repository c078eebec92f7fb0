#include "actions/powershell_slots.h"

#include <algorithm>
#include <future>
#include <memory>
#include <thread>
#include <utility>

namespace vaxo::actions {

std::size_t powershell_process_limit()
{
    // Zero when the system does not say.
    std::size_t const processors = std::thread::hardware_concurrency();
    return std::clamp<std::size_t>(processors, 1, MAX_POWERSHELL_PROCESSES);
}

PowerShellTurn::PowerShellTurn(PowerShellSlots& slots)
    : m_slots(&slots)
{
}

PowerShellTurn::PowerShellTurn(PowerShellTurn&& other) noexcept
    : m_slots(std::exchange(other.m_slots, nullptr))
{
}

PowerShellTurn::~PowerShellTurn()
{
    if (m_slots != nullptr)
        m_slots->leave();
}

PowerShellSlots::PowerShellSlots(
    QuestionGate& gate, os::ThreadPool& threads, std::size_t limit, std::size_t most_waiting)
    : m_gate(gate)
    , m_threads(threads)
    , m_limit(std::max<std::size_t>(limit, 1))
    , m_most_waiting(most_waiting)
{
    // Input held back by a question may go once the last question has been answered.
    m_gate.when_open_to_input([this] { dispatch(); });
}

bool PowerShellSlots::run(Work work)
{
    return hand_over({ .ticket = 0, .work = std::move(work), .input_work = {} });
}

bool PowerShellSlots::run_input(InputWork work)
{
    return hand_over({ .ticket = 0, .work = {}, .input_work = std::move(work) });
}

PowerShellTurn PowerShellSlots::take()
{
    std::promise<PowerShellTurn> given;
    auto turn = given.get_future();
    (void)hand_over(
        { .ticket = 0, .work = [&given](PowerShellTurn t) { given.set_value(std::move(t)); }, .input_work = {} },
        false);
    return turn.get();
}

InputTurn PowerShellSlots::take_input()
{
    std::promise<InputTurn> given;
    auto turn = given.get_future();
    (void)hand_over(
        { .ticket = 0, .work = {}, .input_work = [&given](InputTurn t) { given.set_value(std::move(t)); } }, false);
    return turn.get();
}

bool PowerShellSlots::hand_over(Waiting waiting, bool capped)
{
    bool const input = static_cast<bool>(waiting.input_work);
    std::vector<Ready> ready;
    std::uint64_t ticket = 0;
    {
        std::lock_guard lock(m_lock);
        ticket = m_next_ticket++;
        waiting.ticket = ticket;
        auto& queue = input ? m_inputs : m_runs;
        queue.push_back(std::move(waiting));
        ready = take_ready();
        bool const runs_now
            = std::ranges::any_of(ready, [&](Ready const& entry) { return entry.waiting.ticket == ticket; });
        if (capped && !runs_now && m_runs.size() + m_inputs.size() > m_most_waiting) {
            // It is the last in its line, having just joined it.
            queue.pop_back();
            ready.clear();
            return false;
        }
    }
    // Work that came before it and may go too (it would have gone already) runs elsewhere; its own
    // runs here, on the thread that would otherwise only wait.
    std::optional<Ready> own;
    for (Ready& entry : ready) {
        if (entry.waiting.ticket == ticket) {
            own.emplace(std::move(entry));
            continue;
        }
        auto shared = std::make_shared<Ready>(std::move(entry));
        m_threads.resume([this, shared] { start(std::move(*shared)); });
    }
    if (own)
        start(std::move(*own));
    return true;
}

std::vector<PowerShellSlots::Ready> PowerShellSlots::take_ready()
{
    std::vector<Ready> ready;
    bool input_held_back = false;
    while (m_running < m_limit) {
        bool const run_next = !m_runs.empty()
            && (m_inputs.empty() || input_held_back || m_runs.front().ticket < m_inputs.front().ticket);
        if (run_next) {
            ++m_running;
            ready.push_back({ std::move(m_runs.front()), std::nullopt });
            m_runs.pop_front();
            continue;
        }
        if (m_inputs.empty() || input_held_back)
            break;
        auto pass = m_gate.try_input();
        if (!pass) {
            // Later input waits too, so that input keeps its order; other runs may pass it.
            input_held_back = true;
            continue;
        }
        ++m_running;
        ready.push_back({ std::move(m_inputs.front()), std::move(pass) });
        m_inputs.pop_front();
    }
    return ready;
}

void PowerShellSlots::start(Ready ready)
{
    // The count was taken with the work: the turn only gives it back.
    PowerShellTurn turn(*this);
    if (ready.input)
        ready.waiting.input_work(InputTurn(std::move(turn), std::move(*ready.input)));
    else
        ready.waiting.work(std::move(turn));
}

void PowerShellSlots::dispatch()
{
    std::vector<Ready> ready;
    {
        std::lock_guard lock(m_lock);
        ready = take_ready();
    }
    for (Ready& entry : ready) {
        auto shared = std::make_shared<Ready>(std::move(entry));
        m_threads.resume([this, shared] { start(std::move(*shared)); });
    }
}

std::size_t PowerShellSlots::running()
{
    std::lock_guard lock(m_lock);
    return m_running;
}

std::size_t PowerShellSlots::waiting()
{
    std::lock_guard lock(m_lock);
    return m_runs.size() + m_inputs.size();
}

void PowerShellSlots::leave()
{
    {
        std::lock_guard lock(m_lock);
        --m_running;
    }
    dispatch();
}

}

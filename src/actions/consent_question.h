#pragma once

#include "os/thread.h"
#include "support/result.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

// The consent question: asked while "Let Vaxo use this PC" is off, once for all the requests that
// come while it is open. The choice itself is kept by PcConsent (consent_choice.h).
namespace vaxo::actions {

struct ActionContext;

inline constexpr std::string_view CONSENT_TITLE = "Let Vaxo use this PC?";
inline constexpr std::string_view CONSENT_MESSAGE
    = "Vaxo would like to use this computer for you: open apps and websites, type, take screenshots when you ask, "
      "check your PC, and find, read and create files in your own folders.\n\n"
      "Anything else (a PowerShell command) is shown to you first, every time.\n\n"
      "You can switch this off any time: right-click Vaxo's tray icon and untick \"Let Vaxo use this PC\".";
inline constexpr std::string_view DENIED = "denied";

// At most this many requests wait for the answer to the consent question; beyond it a request is
// answered at once with TOO_MANY_REQUESTS. A waiting request holds no thread, only its text, which
// the web engine keeps to a few thousand characters: as many as the request threads' wait list lets
// in, so a burst on a fresh install that the threads took is never refused here.
inline constexpr std::size_t MAX_WAITING_FOR_CONSENT = 1024;

// How the consent question was answered, for the request that asked it and those that waited.
enum class ConsentAnswer {
    allowed,
    refused,
    // The question could not be asked: as many questions as may wait were waiting already.
    too_many,
    // No answer can ever come: the event loop has ended.
    unanswerable,
};

// While consent is off, one consent question at a time: the first request that finds consent off asks
// it, and every request that comes while it is being asked waits for that one answer, holding no
// thread, and goes on with it (carried out when allowed, refused when not). A request that comes
// after the answer finds consent on, or asks again.
class ConsentQuestion {
public:
    using Waiter = std::function<void(ConsentAnswer)>;
    enum class Joined {
        ask, // nobody is asking: the caller asks, then hands the answer to answered()
        waiting, // the waiter is kept and called with the answer
        refused, // as many wait as may: the waiter is dropped
    };

    // Waiters are called on threads of `threads`, which must outlive every waiter.
    explicit ConsentQuestion(os::ThreadPool& threads, std::size_t most_waiting = MAX_WAITING_FOR_CONSENT);

    Joined join(Waiter waiter);
    // From the request that asked: every waiter goes on with the answer, in the order they came, each
    // on a thread of the pool; the next request that finds consent off asks afresh.
    void answered(ConsentAnswer answer);
    std::size_t waiting();

private:
    os::ThreadPool& m_threads;
    std::size_t const m_most_waiting;
    std::mutex m_lock;
    bool m_asking = false;
    std::vector<Waiter> m_waiters;
};

// What a request that waited for the consent answer does with it, on the thread it is resumed on:
// its own copy of the context, and no error, DENIED or TOO_MANY_REQUESTS.
using ConsentWaiter = std::function<void(ActionContext&, Status)>;

// The first step of every request. With consent on it passes at once. Otherwise the first request
// asks, stores the answer and passes or fails with DENIED on a refusal; a request that comes while
// that question is open waits for its answer, holding no thread, and `when_answered` goes on with it
// later, on another request thread. Fails with TOO_MANY_REQUESTS, asking nothing, when the question
// cannot be asked or too many wait for it. None when the caller stops here: it waits, or no answer
// can ever come (the request is then marked unanswerable, and so are those that waited).
std::optional<Status> consent_gate(ActionContext& context, ConsentWaiter const& when_answered);

}

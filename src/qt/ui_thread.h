#pragma once

#include "support/result.h"

#include <QObject>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <type_traits>
#include <utility>

namespace vaxo::platform::qt {

inline constexpr char const* EVENT_LOOP_ENDED = "the event loop has ended";

// Carries work from any thread to the UI thread and waits for its result. Made on the UI thread
// after the application object exists. Once the event loop has ended (or this object is gone) no
// work runs any more: callers get none instead of waiting forever.
class UiThread : public QObject {
    Q_OBJECT
public:
    UiThread();
    ~UiThread() override;

    bool is_current() const;
    bool has_ended() const;

    // Runs `work` at once on the UI thread, or posts it there and blocks until it has run. None
    // when the event loop ended before it could run.
    template<typename F> auto call(F work) -> std::optional<std::invoke_result_t<F&>>
    {
        using R = std::invoke_result_t<F&>;
        if (is_current())
            return work();
        auto result = std::make_shared<std::optional<R>>();
        auto call = std::make_shared<PendingCall>();
        if (!post_call(call, [result, work = std::move(work)]() mutable { result->emplace(work()); }))
            return std::nullopt;
        if (!call->wait())
            return std::nullopt;
        return std::move(*result);
    }

    // As call, for work that gives a Result or a Status: an error once the event loop has ended.
    template<typename F> auto call_result(F work) -> std::invoke_result_t<F&>
    {
        auto answer = call(std::move(work));
        if (!answer)
            return make_error(EVENT_LOOP_ENDED);
        return std::move(*answer);
    }

    // Posts `work` to the UI thread without waiting; false when the event loop has ended.
    bool post(std::function<void()> work);

private:
    class PendingCall {
    public:
        void complete();
        void abandon();
        bool wait(); // true when the work ran
    private:
        enum class State { waiting, done, abandoned };
        std::mutex m_lock;
        std::condition_variable m_changed;
        State m_state = State::waiting;
    };

    bool post_call(std::shared_ptr<PendingCall> const& call, std::function<void()> work);
    void end();

    mutable std::mutex m_lock;
    bool m_ended = false;
    std::set<std::shared_ptr<PendingCall>> m_pending;
};

}

#include "qt/ui_thread.h"

#include <QCoreApplication>
#include <QThread>

namespace vaxo::platform::qt {

UiThread::UiThread()
{
    // Queued calls still waiting when the loop ends would never run: release their callers.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &UiThread::end);
}

UiThread::~UiThread()
{
    end();
}

bool UiThread::is_current() const
{
    return QThread::currentThread() == thread();
}

bool UiThread::has_ended() const
{
    std::lock_guard lock(m_lock);
    return m_ended;
}

bool UiThread::post(std::function<void()> work)
{
    std::lock_guard lock(m_lock);
    if (m_ended)
        return false;
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
    return true;
}

bool UiThread::post_call(std::shared_ptr<PendingCall> const& call, std::function<void()> work)
{
    std::lock_guard lock(m_lock);
    if (m_ended)
        return false;
    m_pending.insert(call);
    QMetaObject::invokeMethod(
        this,
        [this, call, work = std::move(work)] {
            {
                std::lock_guard inner(m_lock);
                if (m_pending.erase(call) == 0)
                    return; // its caller has been released already
            }
            work();
            call->complete();
        },
        Qt::QueuedConnection);
    return true;
}

void UiThread::end()
{
    std::set<std::shared_ptr<PendingCall>> pending;
    {
        std::lock_guard lock(m_lock);
        m_ended = true;
        pending.swap(m_pending);
    }
    for (auto const& call : pending)
        call->abandon();
}

void UiThread::PendingCall::complete()
{
    std::lock_guard lock(m_lock);
    m_state = State::done;
    m_changed.notify_all();
}

void UiThread::PendingCall::abandon()
{
    std::lock_guard lock(m_lock);
    if (m_state == State::waiting)
        m_state = State::abandoned;
    m_changed.notify_all();
}

bool UiThread::PendingCall::wait()
{
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [this] { return m_state != State::waiting; });
    return m_state == State::done;
}

}

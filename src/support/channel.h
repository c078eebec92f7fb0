#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace vaxo {

// A channel that carries one message from one thread to another. Either end may go first: a send
// after the receiver is gone is discarded, and a receiver learns at once that the sender is gone
// without sending.
template<typename T> class OneShotChannel {
    struct Shared {
        std::mutex lock;
        std::condition_variable changed;
        std::optional<T> message;
        bool sender_gone = false;
        bool receiver_gone = false;
    };

public:
    class Sender {
    public:
        explicit Sender(std::shared_ptr<Shared> shared)
            : m_shared(std::move(shared))
        {
        }
        Sender(Sender&&) noexcept = default;
        Sender& operator=(Sender&&) noexcept = default;
        Sender(Sender const&) = delete;
        Sender& operator=(Sender const&) = delete;
        ~Sender() { close(); }

        // False when the receiver is already gone; the message is then dropped.
        bool send(T message)
        {
            if (!m_shared)
                return false;
            bool delivered = false;
            {
                std::lock_guard lock(m_shared->lock);
                if (!m_shared->receiver_gone) {
                    m_shared->message = std::move(message);
                    delivered = true;
                }
            }
            close();
            return delivered;
        }

        void close()
        {
            if (!m_shared)
                return;
            {
                std::lock_guard lock(m_shared->lock);
                m_shared->sender_gone = true;
            }
            m_shared->changed.notify_all();
            m_shared.reset();
        }

    private:
        std::shared_ptr<Shared> m_shared;
    };

    class Receiver {
    public:
        explicit Receiver(std::shared_ptr<Shared> shared)
            : m_shared(std::move(shared))
        {
        }
        Receiver(Receiver&&) noexcept = default;
        Receiver& operator=(Receiver&&) noexcept = default;
        Receiver(Receiver const&) = delete;
        Receiver& operator=(Receiver const&) = delete;
        ~Receiver()
        {
            if (!m_shared)
                return;
            std::lock_guard lock(m_shared->lock);
            m_shared->receiver_gone = true;
            m_shared->message.reset();
        }

        // The message, or none when the deadline passes or the sender went without sending.
        template<typename Clock, typename Duration>
        std::optional<T> recv_until(std::chrono::time_point<Clock, Duration> deadline)
        {
            std::unique_lock lock(m_shared->lock);
            m_shared->changed.wait_until(lock, deadline, [this] { return m_shared->sender_gone; });
            return std::exchange(m_shared->message, std::nullopt);
        }

    private:
        std::shared_ptr<Shared> m_shared;
    };

    static std::pair<Sender, Receiver> make()
    {
        auto shared = std::make_shared<Shared>();
        return { Sender(shared), Receiver(shared) };
    }
};

}

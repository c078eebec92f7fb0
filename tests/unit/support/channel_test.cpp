#include "support/channel.h"

#include <gtest/gtest.h>

#include <thread>

namespace vaxo {

using Channel = OneShotChannel<int>;

TEST(OneShotChannel, CarriesOneMessageAcrossThreads)
{
    auto [sender, receiver] = Channel::make();
    std::thread thread([sender = std::move(sender)]() mutable { EXPECT_TRUE(sender.send(42)); });
    EXPECT_EQ(receiver.recv_until(std::chrono::steady_clock::now() + std::chrono::seconds(20)), 42);
    thread.join();
}

TEST(OneShotChannel, ASenderGoneWithoutSendingEndsTheWaitAtOnce)
{
    auto [sender, receiver] = Channel::make();
    std::thread thread([sender = std::move(sender)]() mutable { sender.close(); });
    // A deadline far away: only the closed channel can end this wait.
    EXPECT_EQ(receiver.recv_until(std::chrono::steady_clock::now() + std::chrono::hours(1)), std::nullopt);
    thread.join();
}

TEST(OneShotChannel, ADeadlineEndsTheWaitAndALateMessageIsDropped)
{
    auto [sender, receiver] = Channel::make();
    EXPECT_EQ(receiver.recv_until(std::chrono::steady_clock::now()), std::nullopt);
    {
        auto gone = std::move(receiver);
    }
    EXPECT_FALSE(sender.send(1));
}

}

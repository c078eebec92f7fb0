#include "support/answer_guard.h"

#include <gtest/gtest.h>

namespace vaxo {

namespace {

    using std::chrono::milliseconds;
    using Time = AnswerGuard::Clock::time_point;

    Time const START = Time() + std::chrono::hours(1);

}

TEST(AnswerGuard, TakesAnswersOnlyOnceActiveForTheWholeGuardTime)
{
    AnswerGuard guard;
    EXPECT_FALSE(guard.live(START)) << "never shown active";
    guard.activated(START);
    EXPECT_FALSE(guard.live(START));
    EXPECT_FALSE(guard.live(START + ANSWER_GUARD_TIME - milliseconds(1)));
    EXPECT_TRUE(guard.live(START + ANSWER_GUARD_TIME));
    EXPECT_EQ(guard.live_from(), START + ANSWER_GUARD_TIME);
}

TEST(AnswerGuard, CountsAgainEachTimeItBecomesActive)
{
    AnswerGuard guard;
    guard.activated(START);
    guard.deactivated();
    EXPECT_FALSE(guard.live(START + ANSWER_GUARD_TIME)) << "live while another window was active";
    EXPECT_EQ(guard.live_from(), std::nullopt);

    Time const again = START + milliseconds(700);
    guard.activated(again);
    EXPECT_FALSE(guard.live(START + ANSWER_GUARD_TIME)) << "the time before it was put aside counted";
    EXPECT_FALSE(guard.live(again + ANSWER_GUARD_TIME - milliseconds(1)));
    EXPECT_TRUE(guard.live(again + ANSWER_GUARD_TIME));
}

TEST(AnswerGuard, ARepeatedActivationDoesNotPutTheAnswerOff)
{
    AnswerGuard guard;
    guard.activated(START);
    guard.activated(START + milliseconds(900));
    EXPECT_TRUE(guard.live(START + ANSWER_GUARD_TIME));
}

}

#include "os/thread.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <future>
#include <limits>
#include <mutex>
#include <string>

namespace vaxo::platform {
namespace {

    struct SeenOnThread {
        bool ran = false;
        bool other_thread = false;
        std::size_t stack_size = 0;
        std::string name;
    };

    SeenOnThread run_and_look(std::string const& name, std::size_t stack_size)
    {
        SeenOnThread seen;
        pthread_t const caller = pthread_self();
        Status const status = run_thread_and_join(name, stack_size, [&] {
            seen.ran = true;
            seen.other_thread = pthread_equal(caller, pthread_self()) == 0;
            pthread_attr_t attributes;
            if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
                pthread_attr_getstacksize(&attributes, &seen.stack_size);
                pthread_attr_destroy(&attributes);
            }
            char buffer[64] = {};
            pthread_getname_np(pthread_self(), buffer, sizeof buffer);
            seen.name = buffer;
        });
        EXPECT_TRUE(status.ok());
        return seen;
    }

    TEST(RunThreadAndJoin, RunsTheBodyOnANamedThreadWithTheStackAsked)
    {
        SeenOnThread const seen = run_and_look("vaxo-context", 8 * 1024 * 1024);
        EXPECT_TRUE(seen.ran);
        EXPECT_TRUE(seen.other_thread);
        EXPECT_GE(seen.stack_size, 8u * 1024 * 1024);
        EXPECT_EQ(seen.name, "vaxo-context");
    }

    TEST(RunThreadAndJoin, CutsANameTooLongForTheSystem)
    {
        SeenOnThread const seen = run_and_look("a-name-of-twenty-bytes", 1024 * 1024);
        EXPECT_TRUE(seen.ran);
        EXPECT_EQ(seen.name, "a-name-of-twent");
    }

    TEST(RunThreadAndJoin, FailsWithTheSystemsErrorWhenTheThreadCannotStart)
    {
        bool ran = false;
        // No system can give a thread a stack of nearly the whole address space.
        Status const status
            = run_thread_and_join("vaxo-context", std::numeric_limits<std::size_t>::max() / 2, [&] { ran = true; });
        ASSERT_FALSE(status.ok());
        EXPECT_FALSE(ran);
        EXPECT_NE(status.message().find("(os error "), std::string::npos) << status.message();
    }

    TEST(SpawnThread, BodiesOneAfterAnotherAllRun)
    {
        // Later bodies land on threads that earlier ones left idle.
        for (int i = 0; i < 50; ++i) {
            std::promise<int> ran;
            auto result = ran.get_future();
            ASSERT_TRUE(spawn_thread([&ran, i] { ran.set_value(i); }));
            EXPECT_EQ(result.get(), i);
        }
    }

    TEST(SpawnThread, BodiesThatWaitForEachOtherRunAtTheSameTime)
    {
        // Each body waits until all have started: this ends only if none waits behind another.
        int const count = 40;
        std::mutex lock;
        std::condition_variable changed;
        int started = 0;
        int finished = 0;
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(spawn_thread([&] {
                std::unique_lock held(lock);
                ++started;
                changed.notify_all();
                changed.wait(held, [&] { return started == count; });
                ++finished;
                changed.notify_all();
            }));
        }
        std::unique_lock held(lock);
        EXPECT_TRUE(changed.wait_for(held, std::chrono::seconds(20), [&] { return finished == count; }));
    }

}
}

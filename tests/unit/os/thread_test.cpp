#include "os/thread.h"

#include "os/fs.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vaxo::os {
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

    // Bodies that wait until the test opens the gate, and note the order in which they ran.
    class Gate {
    public:
        std::function<void()> body(int id)
        {
            return [this, id] {
                std::unique_lock held(m_lock);
                m_opened.wait(held, [this] { return m_open; });
                m_ran.push_back(id);
            };
        }
        void open()
        {
            std::lock_guard held(m_lock);
            m_open = true;
            m_opened.notify_all();
        }
        std::vector<int> ran()
        {
            std::lock_guard held(m_lock);
            return m_ran;
        }

    private:
        std::mutex m_lock;
        std::condition_variable m_opened;
        bool m_open = false;
        std::vector<int> m_ran;
    };

    TEST(ThreadPool, BodiesBeyondItsThreadsWaitInOrderAndBeyondTheWaitListAreRefused)
    {
        struct Case {
            std::size_t threads;
            std::size_t waiting;
        };
        Case const cases[] = { { 1, 0 }, { 1, 4 }, { 3, 2 }, { 8, 0 } };
        for (auto const& c : cases) {
            SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.waiting) + " waiting");
            Gate gate;
            ThreadPool pool({ .threads = c.threads, .waiting = c.waiting });
            int const taken = static_cast<int>(c.threads + c.waiting);
            // At the limit: every body is taken.
            for (int id = 0; id < taken; ++id)
                EXPECT_FALSE(pool.run(gate.body(id)));
            EXPECT_EQ(pool.threads(), c.threads);
            EXPECT_EQ(pool.running(), c.threads + c.waiting);
            // One past it: refused, and never run.
            auto const refused = pool.run(gate.body(-1));
            ASSERT_TRUE(refused);
            EXPECT_TRUE(refused->full);
            EXPECT_EQ(pool.running(), c.threads + c.waiting);

            gate.open();
            pool.wait_until_idle();
            auto ran = gate.ran();
            ASSERT_EQ(ran.size(), static_cast<std::size_t>(taken));
            // With one thread, the bodies that waited ran in the order they were given.
            if (c.threads == 1) {
                for (int id = 0; id < taken; ++id)
                    EXPECT_EQ(ran[static_cast<std::size_t>(id)], id);
            }
            std::sort(ran.begin(), ran.end());
            for (int id = 0; id < taken; ++id)
                EXPECT_EQ(ran[static_cast<std::size_t>(id)], id);
            EXPECT_EQ(pool.threads(), c.threads) << "threads are kept for the next body";
        }
    }

    TEST(ThreadPool, ABodyForWhichNoThreadStartsIsRefusedWithTheSystemsText)
    {
        // The system refuses the second thread asked for, as it does when a task limit is reached.
        std::atomic<int> starts = 0;
        auto const second_fails = [&](std::function<void()> body) -> Status {
            if (++starts == 2)
                return make_error(os_error_text(EAGAIN));
            return start_detached_thread(std::move(body));
        };
        Gate gate;
        ThreadPool pool({ .threads = 4, .waiting = 4 }, second_fails);
        EXPECT_FALSE(pool.run(gate.body(1)));
        auto const refused = pool.run(gate.body(2));
        ASSERT_TRUE(refused);
        EXPECT_FALSE(refused->full);
        EXPECT_EQ(refused->error, os_error_text(EAGAIN));
        EXPECT_EQ(pool.threads(), 1u);
        EXPECT_EQ(pool.running(), 1u);
        // The next body gets a thread of its own again.
        EXPECT_FALSE(pool.run(gate.body(3)));
        gate.open();
        pool.wait_until_idle();
        auto ran = gate.ran();
        std::sort(ran.begin(), ran.end());
        EXPECT_EQ(ran, (std::vector<int> { 1, 3 }));
        EXPECT_EQ(starts, 3);
    }

    TEST(ThreadPool, ABodyLandsOnAThreadThatWaitsForOne)
    {
        std::atomic<int> starts = 0;
        auto const counted = [&](std::function<void()> body) {
            ++starts;
            return start_detached_thread(std::move(body));
        };
        ThreadPool pool({ .threads = 4, .waiting = 0 }, counted);
        for (int i = 0; i < 50; ++i) {
            std::promise<int> ran;
            auto result = ran.get_future();
            ASSERT_FALSE(pool.run([&ran, i] { ran.set_value(i); }));
            EXPECT_EQ(result.get(), i);
            // Once the body counts as ended, its thread waits for the next.
            pool.wait_until_idle();
        }
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(pool.threads(), 1u);
    }

    TEST(ThreadPool, ResumedWorkGoesAheadOfTheWaitListAndIsNeverRefusedForRoom)
    {
        Gate gate;
        ThreadPool pool({ .threads = 1, .waiting = 1 });
        std::mutex lock;
        std::vector<std::string> order;
        auto const log = [&](std::string const& what) {
            std::lock_guard guard(lock);
            order.push_back(what);
        };
        // The one thread is busy and the one place in the wait list taken: new work is refused, what
        // was taken before and waited elsewhere is not.
        std::promise<void> resumed_from_a_body;
        ASSERT_FALSE(pool.run([&] {
            gate.body(0)();
            pool.resume([&] { log("resumed"); });
            resumed_from_a_body.set_value();
        }));
        ASSERT_FALSE(pool.run([&] { log("waited"); }));
        EXPECT_TRUE(pool.run([&] { log("refused"); }));
        gate.open();
        resumed_from_a_body.get_future().wait();
        pool.wait_until_idle();
        EXPECT_EQ(order, (std::vector<std::string> { "resumed", "waited" }));
    }

    TEST(ThreadPool, ResumedWorkRunsOnTheCallingThreadWhenNoThreadIsLeftOrCanStart)
    {
        ThreadPool pool({ .threads = 4, .waiting = 4 },
            [](std::function<void()>) -> Status { return make_error(os_error_text(EAGAIN)); });
        std::thread::id ran_on;
        pool.resume([&] { ran_on = std::this_thread::get_id(); });
        EXPECT_EQ(ran_on, std::this_thread::get_id());
        EXPECT_EQ(pool.running(), 0u);
    }

    TEST(ThreadPool, MayGoWhileItsThreadsWaitForBodies)
    {
        auto pool = std::make_unique<ThreadPool>(ThreadPool::Limits { .threads = 4, .waiting = 0 });
        for (int i = 0; i < 4; ++i)
            ASSERT_FALSE(pool->run([] {}));
        pool->wait_until_idle();
        pool.reset();
        // The threads share the pool's state and end on their own; nothing of the pool is touched
        // after it went (the sanitizer runs would say).
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

}
}

#include "shell/startup.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <sstream>

namespace vaxo::shell {
namespace {

    context::ApplicationContext small_context()
    {
        context::ApplicationContext out;
        out.config.display_name = "Vaxo";
        out.config.app_identifier = "com.vaxobusiness.desktop";
        return out;
    }

    TEST(BuildContextOnThread, HandsBackTheContextBuiltOnTheContextThread)
    {
        std::ostringstream errors;
        std::string thread_name;
        auto const context = build_context_on_thread(
            [&]() -> Result<context::ApplicationContext> {
                char buffer[32] = {};
                pthread_getname_np(pthread_self(), buffer, sizeof buffer);
                thread_name = buffer;
                return small_context();
            },
            errors);
        ASSERT_TRUE(context.has_value());
        EXPECT_EQ(context->config.app_identifier, "com.vaxobusiness.desktop");
        EXPECT_EQ(thread_name, CONTEXT_THREAD_NAME);
        EXPECT_EQ(errors.str(), "");
    }

    TEST(BuildContextOnThread, ReportsAFailedBuildOnTwoLines)
    {
        std::ostringstream errors;
        auto const context = build_context_on_thread(
            []() -> Result<context::ApplicationContext> { return make_error("the frontend address does not parse"); },
            errors);
        EXPECT_FALSE(context.has_value());
        EXPECT_EQ(errors.str(),
            "thread 'vaxo-context' failed: the frontend address does not parse\n"
            "the application context failed while it was being created\n");
    }

    TEST(ReportBuildFailure, NamesTheProgramAndTheError)
    {
        std::ostringstream errors;
        report_build_failure(make_error("no display to open windows on"), errors);
        EXPECT_EQ(errors.str(), "Vaxo couldn't start: no display to open windows on\n");
    }

}
}

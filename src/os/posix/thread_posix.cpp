#include "os/thread.h"

#include "os/fs.h"

#include <pthread.h>

namespace vaxo::os {

namespace {

    struct ThreadStart {
        std::string name;
        std::function<void()> body;
    };

    extern "C" void* thread_entry(void* argument)
    {
        auto* start = static_cast<ThreadStart*>(argument);
#if defined(__linux__)
        // Linux keeps 15 bytes of a thread's name and refuses longer ones.
        pthread_setname_np(pthread_self(), start->name.substr(0, 15).c_str());
#endif
        start->body();
        return nullptr;
    }

}

Status run_thread_and_join(std::string const& name, std::size_t stack_size, std::function<void()> body)
{
    ThreadStart start { name, std::move(body) };
    pthread_attr_t attributes;
    if (int const error = pthread_attr_init(&attributes); error != 0)
        return make_error(os_error_text(error));
    struct AttributesGuard {
        pthread_attr_t* attributes;
        ~AttributesGuard() { pthread_attr_destroy(attributes); }
    } const guard { &attributes };
    if (int const error = pthread_attr_setstacksize(&attributes, stack_size); error != 0)
        return make_error(os_error_text(error));
    pthread_t thread;
    if (int const error = pthread_create(&thread, &attributes, &thread_entry, &start); error != 0)
        return make_error(os_error_text(error));
    if (int const error = pthread_join(thread, nullptr); error != 0)
        return make_error(os_error_text(error));
    return {};
}

}

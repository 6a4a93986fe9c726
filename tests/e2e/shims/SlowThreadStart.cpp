// Preloaded into the program by an end-to-end test, as a loaded machine would: the thread that
// starts a thread is held up for 30 ms once the new one runs, and the new thread, its work done,
// is held up for 100 ms before it ends.
#include <dlfcn.h>
#include <pthread.h>
#include <time.h>

namespace {

void pauseMs(long ms) {
    const timespec pause{0, ms * 1000 * 1000};
    nanosleep(&pause, nullptr);
}

struct Start {
    void* (*routine)(void*);
    void* argument;
};

void* runThenLinger(void* start) {
    const Start what = *static_cast<Start*>(start);
    delete static_cast<Start*>(start);
    void* result = what.routine(what.argument);
    pauseMs(100);
    return result;
}

} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument) noexcept {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    auto* start = new Start{routine, argument};
    const int result = real(thread, attributes, runThenLinger, start);
    if (result != 0)
        delete start;
    pauseMs(30);
    return result;
}

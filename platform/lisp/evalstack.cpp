// Evaluation runs on a thread of its own with a large stack, and checks how much is left.
#include "lisp/lispengine.h"

#include <exception>
#include <pthread.h>

namespace lisp {
namespace {

constexpr size_t kMegabyte = size_t(1) << 20;

// A deep recursion of LISP functions needs far more stack than a program's main thread has.
// The stack is only reserved address space: pages are used as the recursion reaches them.
// The address sanitizer follows an exception's unwinding only within 64 MB of stack, so its
// builds keep below that (with the evaluator's own frames uninstrumented to make it enough).
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kEvaluationStackBytes = 63 * kMegabyte;
constexpr size_t kStackReserveBytes = 3 * kMegabyte;
#else
constexpr size_t kEvaluationStackBytes = 256 * kMegabyte;
constexpr size_t kStackReserveBytes = 8 * kMegabyte;
#endif

// The lowest frame address evaluation may reach on this thread, or null when evaluation does
// not run here; the reserve below it is left for module functions, the error handling and
// the unwinding.
thread_local const char* t_stackFloor = nullptr;

bool setStackBoundsOfThisThread(size_t reserve) {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) {
        return false;
    }
    void* low = nullptr;
    size_t size = 0;
    bool ok = pthread_attr_getstack(&attributes, &low, &size) == 0 && size > 2 * reserve;
    pthread_attr_destroy(&attributes);
    if (ok) {
        t_stackFloor = static_cast<const char*>(low) + reserve;
    }
    return ok;
}

struct Job {
    const std::function<void()>* body;
    std::exception_ptr failure;
};

void* runJob(void* data) {
    auto* job = static_cast<Job*>(data);
    try {
        setStackBoundsOfThisThread(kStackReserveBytes);
        (*job->body)();
    } catch (...) {
        job->failure = std::current_exception();
    }
    return nullptr;
}

const char* currentFrame() {
    return static_cast<const char*>(__builtin_frame_address(0));
}

} // namespace

void onEvaluationStack(const std::function<void()>& body) {
    if (t_stackFloor) {
        body();
        return;
    }
    Job job{&body, nullptr};
    pthread_attr_t attributes;
    pthread_t thread;
    bool started = pthread_attr_init(&attributes) == 0 &&
                   pthread_attr_setstacksize(&attributes, kEvaluationStackBytes) == 0 &&
                   pthread_create(&thread, &attributes, runJob, &job) == 0;
    pthread_attr_destroy(&attributes);
    if (started) {
        pthread_join(thread, nullptr);
        if (job.failure) {
            std::rethrow_exception(job.failure);
        }
        return;
    }
    // Without a thread of its own, evaluation runs here, on whatever stack this thread has.
    struct Unset {
        ~Unset() { t_stackFloor = nullptr; }
    } unset;
    setStackBoundsOfThisThread(kMegabyte);
    body();
}

void checkStackReserve() {
    if (t_stackFloor && currentFrame() < t_stackFloor) {
        throw LispError(L"stack overflow", true);
    }
}

} // namespace lisp

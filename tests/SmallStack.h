// Runs a test body on a thread with a small stack, so that a walk that
// recursed once per step of a long chain would overflow it.
#pragma once

#include <exception>
#include <functional>
#include <pthread.h>
#include <stdexcept>

inline void RunOnSmallStack(size_t StackBytes, const std::function<void()>& Body)
{
    struct TContext {
        const std::function<void()>* Body;
        std::exception_ptr Error;
    } Context{&Body, nullptr};
    pthread_attr_t Attr;
    pthread_attr_init(&Attr);
    pthread_attr_setstacksize(&Attr, StackBytes);
    pthread_t Thread;
    const int Created = pthread_create(
        &Thread, &Attr,
        [](void* P) -> void* {
            auto* C = static_cast<TContext*>(P);
            try {
                (*C->Body)();
            } catch (...) {
                C->Error = std::current_exception();
            }
            return nullptr;
        },
        &Context);
    pthread_attr_destroy(&Attr);
    if (Created != 0)
        throw std::runtime_error("no thread for the small stack");
    pthread_join(Thread, nullptr);
    if (Context.Error)
        std::rethrow_exception(Context.Error);
}

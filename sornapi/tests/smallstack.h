// Running a test's body on a thread with a small stack (64 KiB; 1 MiB under AddressSanitizer), so that
// a walk nesting once per level of a hierarchy overflows it at a depth a test builds quickly, whatever
// the default stack.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <functional>

#if defined(__SANITIZE_ADDRESS__)
#define RYX_TEST_SMALL_STACK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RYX_TEST_SMALL_STACK_ASAN 1
#endif
#endif

inline void RunOnSmallStack(const std::function<void()>& body)
{
    // the sanitizer's frames are several times larger, and its own calls need room too
#ifdef RYX_TEST_SMALL_STACK_ASAN
    constexpr std::size_t kStack = std::size_t(1) << 20;
#else
    constexpr std::size_t kStack = std::size_t(64) * 1024;
#endif
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, kStack), 0);
    pthread_t thread;
    auto run = [](void* fn) -> void*
    {
        (*static_cast<const std::function<void()>*>(fn))();
        return nullptr;
    };
    const int made = pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&body));
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(made, 0);
    pthread_join(thread, nullptr);
}

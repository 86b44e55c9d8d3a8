// Running a test's body on a thread with a small stack (64 KiB), so that a walk nesting once per level
// of a hierarchy overflows it at a depth a test builds quickly, whatever the default stack and the
// frame sizes of the build.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <functional>

inline void RunOnSmallStack(const std::function<void()>& body)
{
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, std::size_t(64) * 1024), 0);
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

// Recursive lock: a platform mutex with the priority-inheritance protocol, plus the owning
// thread (kept atomically, so other threads can test it without the mutex) and a depth count.
#pragma once

#include <atomic>
#include <pthread.h>
#include <thread>

namespace ryxsdk_600
{

class YRecursiveLock
{
public:
    YRecursiveLock()
    {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        // Not every platform offers the protocol; a plain mutex still gives mutual exclusion.
        pthread_mutexattr_setprotocol(&attr, PTHREAD_PRIO_INHERIT);
        if (pthread_mutex_init(&m_mutex, &attr) != 0)
        {
            pthread_mutexattr_t plain;
            pthread_mutexattr_init(&plain);
            m_valid = pthread_mutex_init(&m_mutex, &plain) == 0;
            pthread_mutexattr_destroy(&plain);
        }
        pthread_mutexattr_destroy(&attr);
    }
    ~YRecursiveLock()
    {
        if (m_valid) pthread_mutex_destroy(&m_mutex);
    }
    YRecursiveLock(const YRecursiveLock&) = delete;
    YRecursiveLock& operator=(const YRecursiveLock&) = delete;

    // False when the platform mutex cannot be locked; the lock is then not owned.
    bool Lock()
    {
        const std::thread::id self = std::this_thread::get_id();
        if (m_owner.load(std::memory_order_acquire) == self)
        {
            ++m_depth;
            return true;
        }
        if (!m_valid) return false;
        // Holders keep the lock for a few instructions: a short spin in user space avoids the
        // kernel round trip that a contended priority-inheritance mutex costs.
        bool taken = false;
        for (int spin = 0; spin < kSpinCount && !taken; ++spin)
        {
            // Only reads while the lock looks held, so waiters do not pull its line back and forth.
            taken = m_owner.load(std::memory_order_relaxed) == std::thread::id() &&
                    pthread_mutex_trylock(&m_mutex) == 0;
            if (!taken) CpuRelax();
        }
        if (!taken && pthread_mutex_lock(&m_mutex) != 0) return false;
        m_owner.store(self, std::memory_order_release);
        m_depth = 1;
        return true;
    }

    // A thread that does not own the lock changes nothing.
    void Unlock()
    {
        if (m_owner.load(std::memory_order_acquire) != std::this_thread::get_id()) return;
        if (--m_depth == 0)
        {
            m_owner.store(std::thread::id(), std::memory_order_release);
            pthread_mutex_unlock(&m_mutex);
        }
    }

    bool IsOwnedByCurrentThread() const
    {
        return m_owner.load(std::memory_order_acquire) == std::this_thread::get_id();
    }
    int GetDepth() const { return IsOwnedByCurrentThread() ? m_depth : 0; }

private:
    static constexpr int kSpinCount = 2000;
    static void CpuRelax()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#endif
    }

    pthread_mutex_t m_mutex;
    std::atomic<std::thread::id> m_owner{};
    int m_depth = 0; // only read and written by the owner
    bool m_valid = true;
};

// Holds a YRecursiveLock for one scope; Owns() tells whether taking it succeeded.
class YRecursiveLockGuard
{
public:
    explicit YRecursiveLockGuard(YRecursiveLock& lock) : m_lock(lock), m_owns(lock.Lock()) {}
    ~YRecursiveLockGuard()
    {
        if (m_owns) m_lock.Unlock();
    }
    YRecursiveLockGuard(const YRecursiveLockGuard&) = delete;
    YRecursiveLockGuard& operator=(const YRecursiveLockGuard&) = delete;
    bool Owns() const { return m_owns; }
    void Release()
    {
        if (m_owns) m_lock.Unlock();
        m_owns = false;
    }

private:
    YRecursiveLock& m_lock;
    bool m_owns;
};

} // namespace ryxsdk_600

#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

// A binary semaphore: whoever holds it may send. Set() makes it available
// (setting it twice leaves it available once); Take() waits until it is, then
// holds it, unless the stop condition turns true first (checked whenever
// WakeAll() is called).
class CSendToken {
public:
    void Set();
    // True when the token was taken, false when stopped while waiting.
    bool Take(const std::function<bool()>& stop);
    // Lets waiters look at their stop condition again.
    void WakeAll();

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_bSet = false;
};

// The process's token: not set when the program starts.
extern CSendToken g_sendToken;

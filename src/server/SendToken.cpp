#include "server/SendToken.h"

CSendToken g_sendToken;

void CSendToken::Set()
{
    {
        std::lock_guard lock(m_mutex);
        m_bSet = true;
    }
    m_condition.notify_one();
}

bool CSendToken::Take(const std::function<bool()>& stop)
{
    std::unique_lock lock(m_mutex);
    m_condition.wait(lock, [&] { return m_bSet || stop(); });
    if (!m_bSet)
        return false;
    m_bSet = false;
    return true;
}

void CSendToken::WakeAll()
{
    // Taking the lock orders this wake-up after a waiter's look at its stop
    // condition, so none is missed.
    {
        std::lock_guard lock(m_mutex);
    }
    m_condition.notify_all();
}

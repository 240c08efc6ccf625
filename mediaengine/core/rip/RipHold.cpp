#include "mediaengine/core/rip/RipHold.h"

#include <chrono>

void CRipHold::Set(bool held) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held = held;
    }
    m_released.notify_all();
}

bool CRipHold::IsHeld() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_held;
}

void CRipHold::WaitWhileHeld(const std::atomic<bool>& stop) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The stop flag has no wake-up of its own: look at it now and then.
    while (m_held && !stop) {
        m_released.wait_for(lock, std::chrono::milliseconds(50));
    }
}

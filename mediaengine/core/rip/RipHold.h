#pragma once
// Holds a background rip while the user's own work needs the machine: its threads wait at the next
// piece of audio until the hold is let go or the rip is stopped. Thread-safe.

#include <atomic>
#include <condition_variable>
#include <mutex>

class CRipHold {
public:
    void Set(bool held);
    bool IsHeld() const;
    // Returns once the hold is let go, or once `stop` is set (looked at every few milliseconds).
    void WaitWhileHeld(const std::atomic<bool>& stop) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_released;
    bool m_held = false;
};

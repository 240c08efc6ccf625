/*
 * Keeps a progress range and position. Positions outside the range are dropped.
 */
#include "tests/support/views/FakeProgress.h"

#include <algorithm>

void CFakeProgress::SetRange(int low, int high) {
    m_low = low;
    // A high below low gives an empty span: SetRange(10, 5) makes 10..10 and moves the value to
    // 10.
    m_high = std::max(low, high);
    m_value = std::clamp(m_value, m_low, m_high);
}

void CFakeProgress::SetPos(int value) {
    if (value < m_low || value > m_high) {
        return;
    }
    m_value = value;
}

bool CFakeProgress::Destroy() {
    const bool was = m_shown;
    m_shown = false;
    // Destroy also clears a pending cancel.
    m_cancelled = false;
    return was;
}

void CFakeProgress::PressCancel() {
    if (m_cancelEnabled) {
        m_cancelled = true;
    }
}

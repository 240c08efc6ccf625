/*
 * Keeps the list in memory. Select stores the text but keeps the index only when it names an
 * entry.
 */
#include "tests/support/views/FakeDrivePicker.h"

void CFakeDrivePicker::Reset(bool) {
    m_items.clear();
    m_text.clear();
    m_index = -1;
    ++m_resets;
}

int CFakeDrivePicker::AddString(const QString& text) {
    m_items << text;
    return int(m_items.size()) - 1;
}

void CFakeDrivePicker::Select(const QString& text, int index) {
    m_text = text;
    // With two entries, Select("x", 5) sets the index to -1, so WindowText returns "x".
    m_index = index >= 0 && index < m_items.size() ? index : -1;
}

QString CFakeDrivePicker::WindowText() const {
    return m_index >= 0 ? m_items.at(m_index) : m_text;
}

std::unique_ptr<IProgressView> CFakeDrivePicker::CreateProgress() {
    return std::make_unique<CFakeProgress>();
}

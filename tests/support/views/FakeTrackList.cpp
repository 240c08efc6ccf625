/*
 * Keeps the track list as a vector of rows, each with two column texts, a check flag and per-cell
 * text and back colours, plus the index of one selected row (-1 for none). Writes to a row or
 * column out of range are refused or ignored, and reads of them give an empty text, false or
 * colour 0, so tests can probe bad indices without crashing. Inserting at or above the selection
 * moves it down so it stays on the same row, and clearing drops it.
 */
#include "tests/support/views/FakeTrackList.h"

#include <algorithm>

int CFakeTrackList::InsertItem(int row, const QString& text, LPARAM) {
    // A row past the end appends and a negative row inserts at the top; the clamped index is the
    // one returned, so callers learn where the row really went.
    row = std::clamp(row, 0, int(m_rows.size()));
    Row r;
    r.texts = QStringList(kColumns, QString());
    r.texts[0] = text;
    m_rows.insert(m_rows.begin() + row, r);
    // Keeps the selection on the same row: inserting at or above it pushes it down by one. With no
    // selection (-1) this never fires, because row is at least 0 after the clamp.
    if (m_selected >= row) {
        ++m_selected;
    }
    return row;
}

bool CFakeTrackList::SetItemText(int row, int column, const QString& text) {
    if (!HasRow(row) || column < 0 || column >= kColumns) {
        return false;
    }
    m_rows[std::size_t(row)].texts[column] = text;
    return true;
}

void CFakeTrackList::DeleteAllItems() {
    m_rows.clear();
    m_selected = -1;
}

bool CFakeTrackList::SetCheck(int row, bool checked) {
    if (!HasRow(row)) {
        return false;
    }
    m_rows[std::size_t(row)].checked = checked;
    return true;
}

bool CFakeTrackList::GetCheck(int row) const {
    return HasRow(row) && m_rows[std::size_t(row)].checked;
}

void CFakeTrackList::SelectItem(int row) {
    if (HasRow(row)) {
        m_selected = row;
    }
}

// -1 for row or column acts as a wildcard, so (-1, 1) colours column 1 of every row; indices out
// of range match nothing and are silently ignored.
template <class F> void CFakeTrackList::ForCells(int row, int column, F f) {
    for (int r = 0; r < int(m_rows.size()); ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if ((row == -1 || row == r) && (column == -1 || column == c)) {
                f(m_rows[std::size_t(r)], c);
            }
        }
    }
}

void CFakeTrackList::SetCellTextColor(int row, int column, COLORREF color, bool) {
    ForCells(row, column, [color](Row& r, int c) { r.textColor[c] = color; });
}

void CFakeTrackList::SetCellBackColor(int row, int column, COLORREF color, bool) {
    ForCells(row, column, [color](Row& r, int c) { r.backColor[c] = color; });
}

QString CFakeTrackList::GetItemText(int row, int column) const {
    return HasRow(row) && column >= 0 && column < kColumns ? m_rows[std::size_t(row)].texts[column]
                                                           : QString();
}

COLORREF CFakeTrackList::GetCellTextColor(int row, int column) const {
    return HasRow(row) && column >= 0 && column < kColumns ? m_rows[std::size_t(row)].textColor[column] : 0;
}

COLORREF CFakeTrackList::GetCellBackColor(int row, int column) const {
    return HasRow(row) && column >= 0 && column < kColumns ? m_rows[std::size_t(row)].backColor[column] : 0;
}

int CFakeTrackList::GetStateFlags(int row) const {
    // Only the selected row reports flags, and it reports selected and focused together.
    return HasRow(row) && row == m_selected ? RC_ITEM_SELECTED | RC_ITEM_FOCUSED : 0;
}

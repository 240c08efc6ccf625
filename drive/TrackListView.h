#pragma once
// The list of a disc's tracks as the CD source fills it and the copy reads it: one row per track
// (title, length), a check box per row, and the record of the tracks the user chose.

#include "drive/View.h"
#include "platform/win/WinTypes.h"

#include <QString>

class ITrackListView : public IView {
public:
    // A new row at `row` with `text` in its first column; its index, -1 on failure.
    virtual int InsertItem(int row, const QString& text, LPARAM data = 0) = 0;
    virtual int GetItemCount() const = 0;
    virtual bool SetItemText(int row, int column, const QString& text) = 0;
    virtual void DeleteAllItems() = 0;
    virtual bool SetCheck(int row, bool checked) = 0;
    virtual void SelectItem(int row) = 0;
    virtual void EnableList(bool enable) = 0;
    // Row or column -1 stands for all of them.
    virtual void SetCellTextColor(int row, int column, COLORREF color, bool redraw) = 0;
    virtual void SetCellBackColor(int row, int column, COLORREF color, bool redraw) = 0;
    // Records which tracks are chosen: the rows' check marks, or every track with allChosen.
    virtual void SnapshotChecks(bool allChosen) = 0;
    // Track 1..99 was chosen at the last snapshot.
    virtual bool IsTrackChosen(int trackNumber) const = 0;
};

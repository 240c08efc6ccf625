#pragma once
// The list of a disc's tracks as the CD source fills it: one row per track (title, length) with a
// check box the user ticks.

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
    virtual bool GetCheck(int row) const = 0;
    virtual void SelectItem(int row) = 0;
    virtual void EnableList(bool enable) = 0;
    // Row or column -1 stands for all of them.
    virtual void SetCellTextColor(int row, int column, COLORREF color, bool redraw) = 0;
    virtual void SetCellBackColor(int row, int column, COLORREF color, bool redraw) = 0;
};

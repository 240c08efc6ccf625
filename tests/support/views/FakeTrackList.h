#pragma once
// A track list as a test sees it: rows of texts with a check mark, cell colours, the selected row
// and whether the list takes input.

#include "drive/TrackListView.h"

#include <QObject>
#include <QStringList>
#include <vector>

class CFakeTrackList : public QObject, public ITrackListView {
public:
    // Row state flags, as the list control names them.
    static constexpr int RC_ITEM_SELECTED = 2;
    static constexpr int RC_ITEM_FOCUSED = 32;

    int InsertItem(int row, const QString& text, LPARAM data = 0) override;
    int GetItemCount() const override { return int(m_rows.size()); }
    bool SetItemText(int row, int column, const QString& text) override;
    void DeleteAllItems() override;
    bool SetCheck(int row, bool checked) override;
    bool GetCheck(int row) const override;
    void SelectItem(int row) override;
    void EnableList(bool enable) override { m_enabled = enable; }
    void SetCellTextColor(int row, int column, COLORREF color, bool redraw) override;
    void SetCellBackColor(int row, int column, COLORREF color, bool redraw) override;
    QObject* ViewObject() override { return this; }

    QString GetItemText(int row, int column) const;
    COLORREF GetCellTextColor(int row, int column) const;
    COLORREF GetCellBackColor(int row, int column) const;
    int GetStateFlags(int row) const;
    bool IsListEnabled() const { return m_enabled; }

private:
    static constexpr int kColumns = 2;
    struct Row {
        QStringList texts;
        bool checked = false;
        COLORREF textColor[kColumns] = {0, 0};
        COLORREF backColor[kColumns] = {0xFFFFFF, 0xFFFFFF};
    };
    bool HasRow(int row) const { return row >= 0 && row < int(m_rows.size()); }
    template <class F> void ForCells(int row, int column, F f);

    std::vector<Row> m_rows;
    int m_selected = -1;
    bool m_enabled = true;
};

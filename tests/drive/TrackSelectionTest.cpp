// The record of the tracks the user chose, taken from the track list's check marks.

#include "drive/TrackSelection.h"
#include "drive/TrackListView.h"

#include <QObject>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Rows with a check mark each; nothing else of a list matters here.
class CTickedRows : public QObject, public ITrackListView {
public:
    // Inserts an unticked row at the given position and ignores the text.
    int InsertItem(int row, const QString&, LPARAM) override {
        m_checks.insert(m_checks.begin() + row, false);
        return row;
    }
    int GetItemCount() const override { return int(m_checks.size()); }
    bool SetItemText(int, int, const QString&) override { return true; }
    void DeleteAllItems() override { m_checks.clear(); }
    // at() throws for a row that doesn't exist, so the fake never grows silently.
    bool SetCheck(int row, bool checked) override {
        m_checks.at(std::size_t(row)) = checked;
        return true;
    }
    bool GetCheck(int row) const override { return m_checks.at(std::size_t(row)); }
    void SelectItem(int) override {}
    void EnableList(bool) override {}
    void SetCellTextColor(int, int, COLORREF, bool) override {}
    void SetCellBackColor(int, int, COLORREF, bool) override {}
    QObject* ViewObject() override { return this; }

private:
    std::vector<bool> m_checks;
};

// 120 rows. Rows 0, 3, 6 and so on are ticked, and so is every row from 99 on. Row i stands for
// track i+1.
TEST(TrackSelection, OnlyTheFirst99RowsCountAndTracksPastTheRowsKeepWhatTheyHad) {
    CTickedRows list;
    for (int i = 0; i < 120; ++i) {
        list.InsertItem(i, QStringLiteral("曲 %1").arg(i + 1), 0);
        list.SetCheck(i, i % 3 == 0 || i >= 99);
    }
    CTrackSelection chosen;
    chosen.Take(list, false);
    for (int n = 1; n <= 99; ++n) {
        // Track n is chosen when row n-1 is ticked: tracks 1, 4, 7 up to 97.
        EXPECT_EQ(chosen.IsChosen(n), (n - 1) % 3 == 0) << n;
    }
    // Track 0, negative tracks and tracks past 99 are never chosen, even though rows 99 to 119 are
    // ticked.
    for (int n : {0, 100, 101, 104, -1}) {
        EXPECT_FALSE(chosen.IsChosen(n)) << "rows past 99 name no track: " << n;
    }

    // true chooses tracks 1 to 99 whatever the ticks say.
    chosen.Take(list, true);
    for (int n = 1; n <= 99; ++n) {
        EXPECT_TRUE(chosen.IsChosen(n)) << n;
    }
    EXPECT_FALSE(chosen.IsChosen(0));
    EXPECT_FALSE(chosen.IsChosen(100));

    // Fewer rows: tracks past the last row keep what they had.
    list.DeleteAllItems();
    for (int i = 0; i < 10; ++i) {
        list.InsertItem(i, QStringLiteral("曲"), 0);
        list.SetCheck(i, false);
    }
    chosen.Take(list, false);
    for (int n = 1; n <= 10; ++n) {
        EXPECT_FALSE(chosen.IsChosen(n));
    }
    EXPECT_TRUE(chosen.IsChosen(11));
    EXPECT_TRUE(chosen.IsChosen(99));
}

} // namespace

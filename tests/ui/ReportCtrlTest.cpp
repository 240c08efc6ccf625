// The track list: clicks on check boxes and titles, in-place editing with its keys and limit, the
// disabled look that ignores input, the pop-up menu, and the chosen-track snapshot.

#include "ui/ReportCtrl.h"
#include "drive/TrackRenamer.h"
#include "platform/Platform.h"
#include "platform/messages/ScriptedModalService.h"
#include "platform/messages/VirtualMessageLoop.h"
#include "platform/windows/WindowTable.h"
#include "ui/MyHeader.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Stands in for the main window. It records every message the list sends to its bound window and
// hands the low word of each WM_COMMAND back to the list, as the menu tests need.
struct Parent : IWindowProc {
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Message> seen;
    CReportCtrl* list = nullptr;
    LRESULT WindowProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) override {
        seen.push_back({message, wParam, lParam});
        // The main window hands the menu's commands to the list.
        if (message == WM_COMMAND && list) {
            list->OnMenuCommand(LOWORD(wParam));
        }
        return 0;
    }
    int Count(UINT message) const {
        return static_cast<int>(
            std::count_if(seen.begin(), seen.end(), [&](auto& m) { return m.message == message; }));
    }
};

// Records each rename request as (track number, title). Clearing succeed makes every request fail,
// so a test can check how the list undoes a rename.
struct Renamer : ITrackRenamer {
    std::vector<std::pair<int, QString>> calls;
    bool succeed = true;
    bool RenameTrack(int trackNumber, const QString& title) override {
        calls.emplace_back(trackNumber, title);
        return succeed;
    }
};

// Types text as key presses carrying the characters (QTest's helpers take ASCII only).
void Type(QWidget* widget, const QString& text) {
    for (QChar ch : text) {
        // Key code 0 with the character as event text makes the line edit insert it as typed
        // input. The editor's length limit then applies as it does to real typing.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

// Row i starts with kTitles[i], mixing Japanese and ASCII. Tests compare edited and restored
// titles against these.
const char* const kTitles[] = {"さくら", "夜明けのうた", "Blue Moon", "川の流れのように", "ふるさと"};

class ReportCtrlTest : public ::testing::Test {
protected:
    // The platform members come before list, so the scope is in place when the list is built.
    // Members are destroyed in reverse order, so the list goes before the scope ends.
    CWindowTable windows;
    CVirtualMessageLoop loop;
    CScriptedModalService modal;
    CPlatform services{.loop = &loop, .windows = &windows, .modal = &modal};
    CPlatformScope scope{services};
    Parent parent;
    Renamer renamer;
    HWND parentHwnd = nullptr;
    CReportCtrl list;

    void SetUp() override {
        // The parent window's procedure is Parent, so everything the list sends to parentHwnd ends
        // up in parent.seen.
        parentHwnd = windows.Create({.title = QStringLiteral("main"), .proc = &parent});
        parent.list = &list;
        list.BindWindow(parentHwnd);
        list.resize(400, 200);
        list.SetBkColor(0x3E3E3E);
        list.SetTextColor(0xFFFFFF);
        const int w = list.viewport()->width();
        // The two widths leave exactly w/25 free. With w = 400, k = 16, the title gets 352 and the
        // length 400 - 368 = 32, which sums to 384.
        list.InsertColumn(0, QStringLiteral("タイトル"), (w / 25) * 22);
        list.InsertColumn(1, QStringLiteral("長さ"), w - (w / 25) * 23, Qt::AlignRight);
        list.SetEditable(true);
        list.SetCheckMode(CReportCtrl::CHECK_MULTIPLE);
        list.SetRenamer(&renamer);
        for (int i = 0; i < 5; ++i) {
            list.InsertItem(i, QString::fromUtf8(kTitles[i]));
            list.SetItemText(i, 1, QStringLiteral("%1:00").arg(3 + i));
            // Every row starts checked, so a first click on a check box always unchecks.
            list.SetCheck(i, true);
        }
        list.SetCellBackColor(-1, -1, 0x3E3E3E, false);
        list.SetCellTextColor(-1, -1, 0xFFFFFF, false);
        list.EnableList(true);
        list.show();
        // Row geometry and mouse clicks are only reliable once the window is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }

    QRect Row(int row) { return list.visualItemRect(list.topLevelItem(row)); }
    // 8 px in from the row's left edge lands on the check box; 50 px lands on the title text in
    // column 0.
    QPoint CheckBox(int row) { return QPoint(Row(row).left() + 8, Row(row).center().y()); }
    QPoint Title(int row) { return QPoint(Row(row).left() + 50, Row(row).center().y()); }
    void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(list.viewport(), button, {}, at);
    }
};

TEST_F(ReportCtrlTest, ClickOnCheckBoxTogglesSelectsAndNotifiesTheParent) {
    Click(CheckBox(2));
    EXPECT_FALSE(list.GetCheck(2));
    EXPECT_EQ(list.GetStateFlags(2),
              CReportCtrl::RC_ITEM_SELECTED | CReportCtrl::RC_ITEM_UNCHECKED | CReportCtrl::RC_ITEM_FOCUSED);
    // Row 2 started checked, so one click unchecks, selects and focuses it. The parent gets
    // WM_RC_CHECKCHANGED with the row in wParam and the mouse message that caused it in lParam.
    ASSERT_EQ(parent.Count(CReportCtrl::WM_RC_CHECKCHANGED), 1);
    EXPECT_EQ(parent.seen.back().wParam, 2u);
    EXPECT_EQ(parent.seen.back().lParam, static_cast<LPARAM>(WM_LBUTTONDOWN));
    EXPECT_FALSE(list.IsEditing()); // a check change never opens the editor

    Click(CheckBox(2));
    EXPECT_TRUE(list.GetCheck(2));
    EXPECT_EQ(parent.Count(CReportCtrl::WM_RC_CHECKCHANGED), 2);
}

TEST_F(ReportCtrlTest, EditorOpensOnlyOnTheTitleOfTheAlreadySelectedRow) {
    // The first click on a title only selects the row.
    Click(Title(1));
    EXPECT_EQ(list.GetSelectedRow(), 1);
    EXPECT_FALSE(list.IsEditing());
    EXPECT_EQ(parent.Count(CReportCtrl::WM_RC_CHECKCHANGED), 0);

    // The length column of the selected row does not edit either.
    Click(QPoint(Row(1).left() + list.columnWidth(0) + 10, Row(1).center().y()));
    EXPECT_FALSE(list.IsEditing());

    // A second click on the title of the row already selected opens the editor, with the whole
    // title preselected.
    Click(Title(1));
    ASSERT_TRUE(list.IsEditing());
    EXPECT_EQ(list.EditRow(), 1);
    EXPECT_EQ(list.EditColumn(), 0);
    EXPECT_TRUE(list.EditBox()->isVisible());
    EXPECT_EQ(list.EditBox()->text(), QString::fromUtf8(kTitles[1]));
    EXPECT_EQ(list.EditBox()->selectedText(), QString::fromUtf8(kTitles[1]));
}

TEST_F(ReportCtrlTest, EscapeEndsTheEditWithoutRenaming) {
    ASSERT_TRUE(list.StartEdit(3, 0));
    Type(list.EditBox(), QStringLiteral("新しい"));
    // Escape throws the typed text away: no rename, no commit message, and the title stays as it
    // was.
    QTest::keyClick(list.EditBox(), Qt::Key_Escape);
    EXPECT_FALSE(list.IsEditing());
    EXPECT_FALSE(list.EditBox()->isVisible());
    EXPECT_TRUE(renamer.calls.empty());
    EXPECT_EQ(list.GetItemText(3, 0), QString::fromUtf8(kTitles[3]));
    EXPECT_EQ(parent.Count(CReportCtrl::WM_RC_EDITCOMMITTED), 0);
}

TEST_F(ReportCtrlTest, EnterCommitsThroughTheRenamerAndUndoesAFailedRename) {
    int editedRow = -1;
    list.SetTitleEditedHandler([&](int row) { editedRow = row; });
    ASSERT_TRUE(list.StartEdit(0, 0));
    list.EditBox()->setText(QStringLiteral("桜"));
    QTest::keyClick(list.EditBox(), Qt::Key_Return);
    EXPECT_EQ(editedRow, 0);
    ASSERT_EQ(renamer.calls.size(), 1u);
    // The renamer gets track numbers counted from 1, so row 0 is track 1.
    EXPECT_EQ(renamer.calls[0], std::make_pair(1, QStringLiteral("桜")));
    EXPECT_EQ(list.GetItemText(0, 0), QStringLiteral("桜"));
    ASSERT_EQ(parent.Count(CReportCtrl::WM_RC_EDITCOMMITTED), 1);
    EXPECT_EQ(parent.seen.back().wParam, 0u);
    EXPECT_EQ(parent.seen.back().lParam, 0);

    renamer.succeed = false;
    renamer.calls.clear();
    ASSERT_TRUE(list.StartEdit(2, 0));
    list.EditBox()->setText(QString());
    EXPECT_TRUE(list.EndEdit(true));
    // The empty title is offered; it fails, so the old title is put back in the same way.
    ASSERT_EQ(renamer.calls.size(), 2u);
    EXPECT_EQ(renamer.calls[0], std::make_pair(3, QString()));
    // Row 2 is track 3. The second call offers the old title to restore what the failed first call
    // changed.
    EXPECT_EQ(renamer.calls[1], std::make_pair(3, QStringLiteral("Blue Moon")));
    EXPECT_EQ(list.GetItemText(2, 0), QStringLiteral("Blue Moon"));
    EXPECT_EQ(parent.Count(CReportCtrl::WM_RC_EDITCOMMITTED), 1);
}

// The owner learns of a rename at once and may fill the list anew inside the call: the edit that
// caused it must leave the new rows alone, whichever row it was and however many rows come back.
TEST_F(ReportCtrlTest, ARenameThatRefillsTheListInsideTheCallLeavesTheNewRowsAlone) {
    // Deletes every row and inserts rows new ones from inside RenameTrack. It returns failure for
    // an empty title, as the real owner might.
    struct Refiller : ITrackRenamer {
        CReportCtrl* list = nullptr;
        int rows = 0;
        bool RenameTrack(int, const QString& title) override {
            list->DeleteItems(CReportCtrl::RC_ITEM_ALL);
            for (int i = 0; i < rows; ++i) {
                list->InsertItem(i, QStringLiteral("%1 from the owner").arg(i));
            }
            return !title.isEmpty();
        }
    } refiller;
    refiller.list = &list;
    list.SetRenamer(&refiller);
    // Each pass edits the current last row. In the pass for 2, the list holds the 5 rows from the
    // pass before and row 4 is edited. After the refill only rows 0 and 1 exist, so the edit must
    // touch nothing. After the pass for 0 the list is empty, which is why a row is inserted first.
    for (const int rows : {5, 2, 0}) {
        SCOPED_TRACE(rows);
        refiller.rows = rows;
        if (list.GetItemCount() == 0) {
            list.InsertItem(0, QStringLiteral("again"));
        }
        const int row = list.GetItemCount() - 1;
        ASSERT_TRUE(list.StartEdit(row, 0));
        list.EditBox()->setText(QStringLiteral("typed"));
        QTest::keyClick(list.EditBox(), Qt::Key_Return);
        EXPECT_FALSE(list.IsEditing());
        ASSERT_EQ(list.GetItemCount(), rows);
        for (int i = 0; i < rows; ++i) {
            EXPECT_EQ(list.GetItemText(i, 0), QStringLiteral("%1 from the owner").arg(i));
        }
    }
    // refiller is local to this test, so the list must not keep pointing at it once the test ends.
    list.SetRenamer(&renamer);
}

TEST_F(ReportCtrlTest, TitleEditIsLimitedTo23CharactersButALongerTitleIsNotCut) {
    ASSERT_TRUE(list.StartEdit(0, 0));
    list.EditBox()->clear();
    // 25 characters are typed one by one; the box keeps only the first kTitleLimit of them.
    Type(list.EditBox(), QStringLiteral("あいうえおかきくけこさしすせそたちつてとなにぬねの"));
    EXPECT_EQ(list.EditBox()->text().size(), CReportCtrl::kTitleLimit);
    list.EndEdit(false);

    // Titles from the disc may already be longer than the limit. The editor shows such a title
    // whole but refuses any further input.
    const QString longTitle = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"); // 30 characters from the disc
    list.SetItemText(4, 0, longTitle);
    ASSERT_TRUE(list.StartEdit(4, 0));
    EXPECT_EQ(list.EditBox()->text(), longTitle);
    QTest::keyClick(list.EditBox(), Qt::Key_End);
    QTest::keyClicks(list.EditBox(), QStringLiteral("xyz"));
    EXPECT_EQ(list.EditBox()->text(), longTitle); // it cannot grow
    // Committing a title that did not change returns false and asks the renamer nothing.
    EXPECT_FALSE(list.EndEdit(true));
    EXPECT_TRUE(renamer.calls.empty());
}

TEST_F(ReportCtrlTest, EditKeysMoveBetweenRowsAndTabStaysOnTheTitle) {
    ASSERT_TRUE(list.StartEdit(1, 0));
    // Down moves the editor to the next row and Up to the one before.
    QTest::keyClick(list.EditBox(), Qt::Key_Down);
    EXPECT_EQ(list.EditRow(), 2);
    QTest::keyClick(list.EditBox(), Qt::Key_Up);
    QTest::keyClick(list.EditBox(), Qt::Key_Up);
    EXPECT_EQ(list.EditRow(), 0);
    QTest::keyClick(list.EditBox(), Qt::Key_Up); // the first row: the edit stays where it is
    EXPECT_EQ(list.EditRow(), 0);
    list.EditBox()->setText(QStringLiteral("春"));
    // Tab commits the text, yet the editor stays on the same row and in column 0.
    QTest::keyClick(list.EditBox(), Qt::Key_Tab);
    EXPECT_EQ(list.EditRow(), 0);
    EXPECT_EQ(list.EditColumn(), 0);
    EXPECT_EQ(list.GetItemText(0, 0), QStringLiteral("春")); // Tab committed
}

TEST_F(ReportCtrlTest, PressOnTheHeaderEndsTheEditCommitting) {
    ASSERT_TRUE(list.StartEdit(1, 0));
    list.EditBox()->setText(QStringLiteral("朝"));
    // (20, 8) lies inside the first header section. The press ends the edit with a commit, and
    // without a sort header it causes no sort and no WM_RC_SORTED.
    QTest::mouseClick(list.Header()->viewport(), Qt::LeftButton, {}, QPoint(20, 8));
    EXPECT_FALSE(list.IsEditing());
    EXPECT_EQ(list.GetItemText(1, 0), QStringLiteral("朝"));
    EXPECT_EQ(list.SortColumn(), -1); // no sort header: a column click sorts nothing
    EXPECT_EQ(parent.Count(CReportCtrl::WM_RC_SORTED), 0);
}

TEST_F(ReportCtrlTest, DisabledListIgnoresClicksAndKeys) {
    // Row 0 is selected first so that the later click on its title would open the editor if the
    // list were enabled.
    Click(Title(0));
    list.EnableList(false);
    for (int r = 0; r < list.GetItemCount(); ++r) {
        EXPECT_EQ(list.GetCellTextColor(r, 0), CReportCtrl::kDisabledText);
        EXPECT_EQ(list.GetCellTextColor(r, 1), CReportCtrl::kDisabledText);
    }
    // Disabling recolours every cell in both columns and takes keyboard focus away.
    EXPECT_EQ(list.focusPolicy(), Qt::NoFocus);
    parent.seen.clear();

    Click(CheckBox(3));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, CheckBox(3));
    Click(Title(2), Qt::RightButton);
    Click(Title(0)); // would open the editor on the selected row
    EXPECT_TRUE(list.GetCheck(3));
    EXPECT_EQ(list.GetSelectedRow(), 0);
    EXPECT_FALSE(list.IsEditing());
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_EQ(list.GetSelectedRow(), 0);
    EXPECT_TRUE(list.GetCheck(0));
    // No input reached the parent and no menu was shown while the list was disabled.
    EXPECT_TRUE(parent.seen.empty());
    EXPECT_TRUE(modal.History().empty());

    list.EnableList(true);
    // Enabling again puts back the normal text colour and lets keys move the selection.
    EXPECT_EQ(list.GetCellTextColor(4, 1), CReportCtrl::kEnabledText);
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.GetSelectedRow(), 1);
}

TEST_F(ReportCtrlTest, RightClickMenuOnlyAwayFromTheCheckBoxAndItsCommandsComeBack) {
    // x = 5 is on the check-box area; a right click there shows no menu.
    Click(QPoint(5, Row(1).center().y()), Qt::RightButton);
    EXPECT_TRUE(modal.History().empty());

    // The scripted modal service answers the next modal call, here the pop-up menu, with this
    // command. Parent then routes it back through OnMenuCommand.
    modal.Answer(CReportCtrl::ID_TRACK_TOGGLE);
    Click(Title(1), Qt::RightButton);
    ASSERT_EQ(modal.History().size(), 1u);
    EXPECT_EQ(modal.History()[0].name, QStringLiteral("Menu134"));
    EXPECT_EQ(parent.Count(WM_COMMAND), 1);
    EXPECT_FALSE(list.GetCheck(1)); // 32775 toggled the selected row

    modal.Answer(CReportCtrl::ID_TRACK_EDIT);
    Click(Title(3), Qt::RightButton);
    // Picking the edit command opens the editor on the row that was right-clicked.
    EXPECT_TRUE(list.IsEditing());
    EXPECT_EQ(list.EditRow(), 3);
    list.EndEdit(false);

    // A right click in the length column shows no menu.
    Click(QPoint(Row(2).left() + list.columnWidth(0) + 10, Row(2).center().y()), Qt::RightButton);
    // Still two entries: the click in the length column added no menu.
    EXPECT_EQ(modal.History().size(), 2u);
}

TEST_F(ReportCtrlTest, SingleCheckModeKeepsOneRowChecked) {
    list.SetCheckMode(CReportCtrl::CHECK_SINGLE);
    for (int r = 0; r < 5; ++r) {
        list.SetCheck(r, false);
    }
    list.SetCheck(3, true);
    list.SetCheck(1, true); // checking a row unchecks the rows after it
    EXPECT_FALSE(list.GetCheck(3));
    list.SetCheck(3, true);
    // A click on row 4's check box clears the other checked rows, leaving row 4 as the only one
    // checked.
    Click(CheckBox(4)); // a click leaves the clicked row as the only one
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(list.GetCheck(r), r == 4) << r;
    }
}

TEST_F(ReportCtrlTest, DeleteItemsByStateMask) {
    list.SetCheck(1, false);
    list.SetCheck(3, false);
    // DeleteItems returns how many rows it removed. Rows 0, 2 and 4 remain and close up, so "Blue
    // Moon" moves from row 2 to row 1.
    EXPECT_EQ(list.DeleteItems(CReportCtrl::RC_ITEM_UNCHECKED), 2);
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItemText(1, 0), QStringLiteral("Blue Moon"));
    EXPECT_EQ(list.DeleteItems(CReportCtrl::RC_ITEM_ALL), 3);
    EXPECT_EQ(list.GetItemCount(), 0);
}

} // namespace

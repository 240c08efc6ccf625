// The drive base: the drive a combo box entry names, and the progress window either side opens.

#include "drive/BasicDrive.h"
#include "resources/StringTable.h"
#include "ui/MyComboBox.h"
#include "ui/StatusDlg.h"

#include <QDialog>
#include <QProgressBar>
#include <gtest/gtest.h>

namespace {
// Gives the base drive the smallest concrete shape a test needs. Attach stores the picker through
// SetComboBox and reports success only for a non-null one. Detach stores null again, and Refresh
// does nothing.
class CTestDrive : public CBasicDrive {
public:
    CTestDrive() : CBasicDrive(QStringLiteral("Test")) {}
    bool Attach(IDrivePicker* comboBox) override {
        SetComboBox(comboBox);
        return comboBox != nullptr;
    }
    void Detach() override { SetComboBox(nullptr); }
    void Refresh(bool, bool) override {}
};
} // namespace

TEST(BasicDrive, DriveRootComesFromTheTrailingLetterInParentheses) {
    // Only a "(X:)" that ends the label counts, with an upper-case letter right before ":)". So
    // "weird (Q:) label (G:)" gives "G:". A trailing space, a lower-case "d", or a missing "("
    // each give an empty root.
    const struct {
        const char* label;
        const char* root;
    } cases[] = {
        {"CD ドライブ (E:)", "E:"},
        {"MYDISC (D:)", "D:"},
        {"smile :) (F:)", "F:"}, // a ":)" inside the volume label names no drive
        {"weird (Q:) label (G:)", "G:"},
        {":)", ""},
        {"(E:)", "E:"},
        {"", ""},
        {"no drive here", ""},
        {"MYDISC (D:) ", ""},
        {"MYDISC (d:)", ""},
        {"MYDISC D:)", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CBasicDrive::DriveRootOf(QString::fromUtf8(c.label)), QString::fromUtf8(c.root)) << c.label;
    }
}

TEST(BasicDrive, SelectionOfTheComboBox) {
    CTestDrive drive;
    // Before any Attach the drive reports no selection (-1), empty text and root, its constructor
    // name and state 0.
    EXPECT_EQ(drive.GetSelection(), -1);
    EXPECT_EQ(drive.GetSelectionText(), QString());
    EXPECT_EQ(drive.GetDriveRoot(), QString());
    EXPECT_EQ(drive.Name(), QStringLiteral("Test"));
    EXPECT_EQ(drive.GetState(), 0);

    auto combo = std::make_unique<CMyComboBox>();
    ASSERT_TRUE(drive.Attach(combo.get()));
    combo->addItem(QStringLiteral("CD ドライブ (D:)"));
    combo->addItem(QStringLiteral("MYDISC (E:)"));
    // Selecting the second entry makes the drive read index 1, and the root comes from that
    // entry's text through the same parsing as DriveRootOf.
    combo->Select(QStringLiteral("MYDISC (E:)"), 1);
    EXPECT_EQ(drive.GetSelection(), 1);
    EXPECT_EQ(drive.GetDriveRoot(), QStringLiteral("E:"));
    // The combo box may go before the drive object.
    combo.reset();
    // The combo box was destroyed without Detach, and the drive is expected to read as unattached
    // again: no selection, no root.
    EXPECT_EQ(drive.GetSelection(), -1);
    EXPECT_EQ(drive.GetDriveRoot(), QString());
}

TEST(BasicDrive, ProgressWindowOpensWithTheTitleAndClosesAway) {
    CTestDrive drive;
    // Without an open window, moving or closing the progress must do nothing and must not open
    // one.
    drive.SetProgressPos(5); // nothing to move yet
    drive.CloseProgress();
    EXPECT_FALSE(drive.IsProgressShown());
    EXPECT_FALSE(drive.OpenProgress(true)) << "the progress window belongs to the drive list's window";

    auto combo = std::make_unique<CMyComboBox>();
    ASSERT_TRUE(drive.Attach(combo.get()));
    ASSERT_TRUE(drive.OpenProgress(true));
    ASSERT_NE(drive.Progress(), nullptr);
    EXPECT_TRUE(drive.IsProgressShown());
    // The view handed out is expected to be a CStatusDlg, which gives the test its dialog and
    // controls.
    auto* progress = dynamic_cast<CStatusDlg*>(drive.Progress());
    ASSERT_NE(progress, nullptr);
    QDialog* window = progress->Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), LoadString(1102));
    // When opened with true, the dialog's cancel button is disabled.
    EXPECT_FALSE(progress->GetDlgItem(IDCANCEL)->isEnabled());

    drive.Progress()->SetRange(0, 300);
    // The position goes through the drive to the dialog's bar; 120 falls inside the 0..300 range
    // set just before.
    drive.SetProgressPos(120);
    auto* bar = qobject_cast<QProgressBar*>(progress->GetDlgItem(CStatusDlg::IDC_PROGRESS));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->value(), 120);

    // Opening again keeps the one window.
    IProgressView* first = drive.Progress();
    ASSERT_TRUE(drive.OpenProgress(false));
    EXPECT_EQ(drive.Progress(), first);

    // Closing drops the view as well as hiding it, so Progress() goes back to null and a later
    // open makes a new window.
    drive.CloseProgress();
    EXPECT_FALSE(drive.IsProgressShown());
    EXPECT_EQ(drive.Progress(), nullptr);
}

// Check boxes.

#include "ui/ReportCtrl.h"

// Writes the state straight to the row's item, without the mode test or the single-check clearing;
// a row past the end is ignored.
void CReportCtrl::SetCheckRaw(int row, bool checked) {
    if (QTreeWidgetItem* item = topLevelItem(row)) {
        item->setData(0, Qt::CheckStateRole, checked ? Qt::Checked : Qt::Unchecked);
    }
}

bool CReportCtrl::SetCheck(int row, bool checked) {
    // Fails for a row with no record, or while check boxes are off.
    if (!RecordOf(row) || m_checkMode == CHECK_NONE) {
        return false;
    }
    const bool was = GetCheck(row);
    SetCheckRaw(row, checked);
    // Only a newly checked row clears others, and only the rows after it; rows above keep their
    // state.
    if (m_checkMode == CHECK_SINGLE && checked && !was) {
        for (int r = row + 1; r < topLevelItemCount(); ++r) {
            SetCheckRaw(r, false);
        }
    }
    return true;
}

bool CReportCtrl::GetCheck(int row) const {
    if (!RecordOf(row)) {
        return false;
    }
    return topLevelItem(row)->data(0, Qt::CheckStateRole).toInt() == Qt::Checked;
}

void CReportCtrl::SetCheckMode(int mode) {
    EndEdit(false);
    // An unknown mode is ignored, though the open edit has already been cancelled.
    if (mode < CHECK_NONE || mode > CHECK_REPORT_ONLY) {
        return;
    }
    m_checkMode = mode;
    for (int r = 0; r < topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = topLevelItem(r);
        // Removing the state hides the box; turning checks on gives unchecked boxes only to rows
        // without a state, so existing checks survive.
        if (mode == CHECK_NONE) {
            item->setData(0, Qt::CheckStateRole, QVariant());
        } else if (!item->data(0, Qt::CheckStateRole).isValid()) {
            item->setData(0, Qt::CheckStateRole, Qt::Unchecked);
        }
    }
    viewport()->update();
}

#pragma once
// The CD source drawing on the main window's own controls (drive combo box, track list, total-size
// and album read-outs): for what only the controls show, the pictures and editing in the list.

#include "tests/source/CdSourceFixture.h"
#include "ui/MyComboBox.h"
#include "ui/ReportCtrl.h"
#include "ui/StaticEx.h"

class CCdViewsTest : public CCdSourceBase {
protected:
    void SetUp() override;

    QStringList ComboItems() const override;
    QStringList Titles() const override;
    IDrivePicker* PickerView() override { return m_combo.get(); }
    ITrackListView* ListView() override { return m_list.get(); }
    IReadout* TotalView() override { return m_total.get(); }
    IReadout* AlbumView() override { return m_album.get(); }
    void ReleaseViews() override;

    std::unique_ptr<CMyComboBox> m_combo;
    std::unique_ptr<CReportCtrl> m_list;
    std::unique_ptr<CStaticEx> m_total;
    std::unique_ptr<CStaticEx> m_album;
};

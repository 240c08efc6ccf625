/*
 * Builds the main window's controls for the CD source tests: a drive combo box, an editable track
 * list with title and length columns, and total and album read-outs, each held by a unique pointer
 * that ReleaseViews destroys. The helpers read back the combo's items and the list's titles.
 */
#include "tests/controller/CdViewsFixture.h"

void CCdViewsTest::SetUp() {
    CEngineFixture::SetUp();
    m_combo = std::make_unique<CMyComboBox>();
    m_list = std::make_unique<CReportCtrl>();
    m_list->resize(400, 300);
    // The main window's two columns: title and length.
    m_list->InsertColumn(0, QStringLiteral("タイトル"), 300);
    m_list->InsertColumn(1, QStringLiteral("長さ"), 80, Qt::AlignRight);
    m_list->SetEditable(true);
    m_total = std::make_unique<CStaticEx>();
    m_album = std::make_unique<CStaticEx>();
}

void CCdViewsTest::ReleaseViews() {
    m_list.reset();
    m_combo.reset();
    m_total.reset();
    m_album.reset();
}

QStringList CCdViewsTest::ComboItems() const {
    QStringList items;
    for (int i = 0; i < m_combo->count(); ++i) {
        items << m_combo->itemText(i);
    }
    return items;
}

QStringList CCdViewsTest::Titles() const {
    QStringList titles;
    // One title per row, taken from column 0; an empty list gives an empty result.
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        titles << m_list->GetItemText(row, 0);
    }
    return titles;
}

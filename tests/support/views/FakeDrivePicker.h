#pragma once
// A drive list as a test sees it: its entries, the selection, and the progress windows it made.

#include "drive/DrivePicker.h"
#include "tests/support/views/FakeProgress.h"

#include <QObject>
#include <QStringList>

class CFakeDrivePicker : public QObject, public IDrivePicker {
public:
    void Reset(bool closeDropDown) override;
    int AddString(const QString& text) override;
    void Select(const QString& text, int index) override;
    int GetCurSel() const override { return m_index; }
    QString WindowText() const override;
    std::unique_ptr<IProgressView> CreateProgress() override;
    QObject* ViewObject() override { return this; }

    int count() const { return int(m_items.size()); }
    // value() gives a null string for an index that names no entry.
    QString itemText(int index) const { return m_items.value(index); }
    // Reset and Select keep m_index at -1 or on an existing entry, so at() stays in range.
    QString currentText() const { return m_index >= 0 ? m_items.at(m_index) : QString(); }
    int Resets() const { return m_resets; }

private:
    QStringList m_items;
    // Text shown when no entry is selected.
    QString m_text;
    int m_index = -1;
    int m_resets = 0;
};

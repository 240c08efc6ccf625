#pragma once
// The list a drive side shows its drives in (a drop-down list in the main window).

#include "drive/View.h"

#include <QString>
#include <memory>

class IProgressView;

class IDrivePicker : public IView {
public:
    // Removes every entry and the text Select set; with closeDropDown an open list closes.
    virtual void Reset(bool closeDropDown) = 0;
    // Appends an entry; its index.
    virtual int AddString(const QString& text) = 0;
    // Selects the entry `index`, or shows `text` without a selection when index is -1.
    virtual void Select(const QString& text, int index) = 0;
    // The selected entry's index; -1 for none.
    virtual int GetCurSel() const = 0;
    // What the list shows: the selected entry, or the text Select gave without a selection.
    virtual QString WindowText() const = 0;
    // A progress window owned by the window the list sits in; null when none can be made.
    virtual std::unique_ptr<IProgressView> CreateProgress() = 0;
};

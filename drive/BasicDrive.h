#pragma once
// What both ends of a transfer share: a medium state, a fixed name, the list the user picks the
// drive in, and a progress window that either side opens while it works. The CD source and the
// destination derive from it and fill in how their drives are found.

#include "drive/DrivePicker.h"
#include "drive/ProgressView.h"
#include "drive/ViewRef.h"
#include "platform/win/WinTypes.h"

#include <QString>
#include <memory>

class CBasicDrive {
public:
    explicit CBasicDrive(QString name);
    virtual ~CBasicDrive();
    CBasicDrive(const CBasicDrive&) = delete;
    CBasicDrive& operator=(const CBasicDrive&) = delete;

    // Takes the list that shows this side's drives (after letting go of everything held).
    virtual bool Attach(IDrivePicker* comboBox) = 0;
    virtual void Detach() = 0;
    // Lists the drives again; selectDefault picks the first, otherwise the one picked before.
    virtual void Refresh(bool selectDefault, bool closeDropDown) = 0;

    // The CD side: 0 no drive listed, 1 drives listed, 2 a usable disc is open. The destination
    // gives the values its own meaning.
    void SetState(int value) { m_state = value; }
    int GetState() const { return m_state; }
    const QString& Name() const { return m_name; }

    // The list's current index; -1 without a list or a selection.
    int GetSelection() const;
    // What the list shows; empty without a list.
    QString GetSelectionText() const;
    // "X:" of the entry shown, from the " (X:)" every drive label ends in; empty otherwise.
    virtual QString GetDriveRoot() const;
    // The root a drive label names: its trailing "(X:)" only, so a volume label that itself
    // contains ":)" cannot name another drive.
    static QString DriveRootOf(const QString& label);

    // Opens the progress window (owned by the window of the drive list) with the program's title; with
    // disableButton its Cancel button is greyed. False when the window cannot be made.
    bool OpenProgress(bool disableButton);
    void SetProgressPos(int position);
    // Closes the progress window; the part of the main window it covered repaints at once.
    void CloseProgress();
    bool IsProgressShown() const { return m_progressShown; }
    IProgressView* Progress() const { return m_progress.get(); }

protected:
    IDrivePicker* ComboBox() const;
    void SetComboBox(IDrivePicker* comboBox);

private:
    int m_state = 0;
    QString m_name;
    std::unique_ptr<IProgressView> m_progress;
    bool m_progressShown = false;
    CViewRef<IDrivePicker> m_comboBox; // the main window's; may go before this object
};

#pragma once
// The main window as the job sees it: where its timers and commands go, what it shows, and the
// modal windows it runs for the job. The window implements it; the job never touches a control.

#include "platform/win/WinTypes.h"

#include <QString>

class IJobView {
public:
    // What the window lets the user do now, and the status line.
    struct Status {
        // Who owns the window: a job (or a dialog of it), the user with both sides ready, or the
        // user waiting for a disc or a card. The window switches its controls in that case's order.
        enum class Owner { Job, Ready, Waiting };
        Owner owner = Owner::Waiting;
        bool cdCombo = false;
        bool destinationCombo = false;
        bool trackList = false;
        bool album = false;
        bool close = false;
        bool openDestination = false;
        bool transfer = false;
        // False while the hint after a job that went well must stay as it is.
        bool setText = true;
        QString text;
    };

    virtual ~IJobView() = default;
    // The window the job's timers and posted commands go to; the owner of its modal windows.
    virtual HWND Handle() const = 0;
    // The window has ended: no timer is armed again.
    virtual bool IsEnded() const = 0;
    virtual void ShowStatus(const Status& status) = 0;
    // Moves the focus to control `id` (0: keeps it where it is when that control can take it).
    virtual void ApplyFocusRule(int id) = 0;
    // A notice (text and caption by number); returns once the user has closed it.
    virtual void ShowNotice(UINT textId, UINT captionId) = 0;
    // Asks whether to copy until the card is full; true for Yes.
    virtual bool AskFillCard() = 0;
    // The countdown before a job starts on its own; true when it ran out (not cancelled).
    virtual bool RunCountdown() = 0;
    // The album name dialog, over the CD source's disc; returns once it is closed.
    virtual void RunAlbumDialog() = 0;
    // The window that says the job is being stopped, while the end of a job waits.
    virtual void ShowStopWait(bool shown) = 0;
    // A title being edited in the track list is taken as typed.
    virtual void EndTrackEdit() = 0;
    // Ends the window with this result.
    virtual void EndWindow(int result) = 0;
};

#pragma once
// The progress window a drive opens while it works (a rip, a copy): a message, a bar, and a Cancel
// button the work polls.

#include "platform/win/WinTypes.h"

#include <QString>

class IProgressView {
public:
    virtual ~IProgressView() = default;
    virtual void SetCaption(const QString& caption) = 0;
    virtual void SetMessage(const QString& text) = 0;
    virtual void SetRange(int low, int high) = 0;
    virtual void SetPos(int value) = 0;
    // The user pressed Cancel (or closed the window).
    virtual bool Cancelled() const = 0;
    virtual void DisableCancel() = 0;
    virtual void Show() = 0;
    virtual void EnableWindow(bool enable) = 0;
    // Handles the window's messages that are waiting now.
    virtual void PumpPending() = 0;
    // The window's handle for the message loop; null once it is gone.
    virtual HWND GetSafeHwnd() const = 0;
    // Closes the window; what it covered repaints at once.
    virtual bool Destroy() = 0;
};

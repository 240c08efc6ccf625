#pragma once
// The "please wait" window: shown while the main window sets itself up (topmost, without a title,
// its owner disabled while it exists) and while the end of a job waits for the rip or the copy to
// stop. Only the code that opened it closes it; its close box does what its opener says, if
// anything.

#include "ui/window/Dialog.h"

#include <functional>

class CWaitDlg : public CDialog {
public:
    static constexpr UINT IDD = 132;
    static constexpr int IDC_TEXT = 1030;

    CWaitDlg();
    ~CWaitDlg() override;

    // Disables the owner (if any) and opens the window.
    bool Create(HWND owner);
    // Shows the text at once; remembered when the window does not exist.
    void SetText(const QString& text);
    QString Text() const { return m_text; }
    // Enables the owner again (if any) and closes the window; false when there was none.
    bool Destroy();
    // What the close box does; without it the close box does nothing.
    void SetCloseHandler(std::function<void()> onClose) { m_onClose = std::move(onClose); }

protected:
    bool OnInitDialog() override;
    bool PreTranslateKey(UINT vk) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    QString m_text;
    HWND m_disabledOwner = nullptr;
    std::function<void()> m_onClose;
};

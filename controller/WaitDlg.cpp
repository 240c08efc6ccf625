/*
 * Implements the wait window. Create disables the owner before the dialog exists and remembers it,
 * so that Destroy can enable it again; the destructor also calls Destroy. OnInitDialog reconciles
 * the label with any text set before the window existed. Escape, Return, WM_COMMAND and WM_CLOSE
 * are all swallowed, so only Destroy closes the window; the close box runs the handler set with
 * SetCloseHandler.
 */
#include "controller/WaitDlg.h"

#include "ui/StaticEx.h"
#include "ui/window/EnableWindow.h"

#include <QDialog>
#include <QLabel>

CWaitDlg::CWaitDlg() : CDialog(IDD) {}

CWaitDlg::~CWaitDlg() {
    Destroy();
}

bool CWaitDlg::Create(HWND owner) {
    // A second Create while the window exists returns false and leaves the owner alone, so only
    // one disabled owner is ever recorded.
    if (HasWindow()) {
        return false;
    }
    if (owner) {
        EnableWindow(owner, FALSE);
        m_disabledOwner = owner;
    }
    if (!CDialog::Create(owner)) {
        // On a failed create the owner is enabled again at once, which leaves Destroy nothing to
        // undo.
        if (m_disabledOwner) {
            EnableWindow(m_disabledOwner, TRUE);
            m_disabledOwner = nullptr;
        }
        return false;
    }
    return true;
}

bool CWaitDlg::OnInitDialog() {
    SetTopmost(true);
    CenterWindow();
    if (auto* text = qobject_cast<QLabel*>(GetDlgItem(IDC_TEXT))) {
        if (!m_text.isEmpty()) {
            text->setText(m_text);
        } else {
            // When no text was set, the template's own label text becomes m_text, so Text()
            // reports what is shown.
            m_text = text->text();
        }
    }
    BringToForeground();
    return true;
}

void CWaitDlg::SetText(const QString& text) {
    m_text = text;
    auto* label = qobject_cast<QLabel*>(GetDlgItem(IDC_TEXT));
    if (!label) {
        return;
    }
    label->setText(text);
    // repaint draws the new text now instead of at the next paint event.
    label->repaint();
    DispatchOnePending();
}

bool CWaitDlg::Destroy() {
    // m_disabledOwner is cleared after enabling. The destructor's second Destroy, after an
    // explicit one, therefore reaches only DestroyWindow.
    if (m_disabledOwner) {
        EnableWindow(m_disabledOwner, TRUE);
        m_disabledOwner = nullptr;
    }
    return DestroyWindow();
}

bool CWaitDlg::PreTranslateKey(UINT vk) {
    // Nothing may close the window but the code that opened it.
    return vk == VK_ESCAPE || vk == VK_RETURN;
}

bool CWaitDlg::OnMessage(UINT message, WPARAM, LPARAM, LRESULT* result) {
    if (message == WM_COMMAND || message == WM_CLOSE) {
        *result = 0; // no buttons; Cancel does nothing, the close box what the opener says
        if (message == WM_CLOSE && m_onClose) {
            m_onClose();
        }
        return true;
    }
    return false;
}

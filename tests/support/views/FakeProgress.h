#pragma once
// A progress window as a test sees it: what it was told, and a Cancel the test presses. Positions
// outside the range are ignored, as a progress bar ignores them.

#include "drive/ProgressView.h"

class CFakeProgress : public IProgressView {
public:
    void SetCaption(const QString& caption) override { m_caption = caption; }
    void SetMessage(const QString& text) override { m_message = text; }
    void SetRange(int low, int high) override;
    void SetPos(int value) override;
    bool Cancelled() const override { return m_cancelled; }
    void DisableCancel() override { m_cancelEnabled = false; }
    void Show() override { m_shown = true; }
    void EnableWindow(bool enable) override { m_enabled = enable; }
    void PumpPending() override {}
    HWND GetSafeHwnd() const override { return nullptr; }
    bool Destroy() override;

    // The user presses Cancel (only while it is live).
    void PressCancel();
    QString Caption() const { return m_caption; }
    QString Message() const { return m_message; }
    int minimum() const { return m_low; }
    int maximum() const { return m_high; }
    int value() const { return m_value; }
    bool IsCancelEnabled() const { return m_cancelEnabled; }
    bool IsShown() const { return m_shown; }
    bool IsEnabled() const { return m_enabled; }

private:
    QString m_caption;
    QString m_message;
    int m_low = 0;
    int m_high = 100;
    int m_value = 0;
    bool m_cancelled = false;
    bool m_cancelEnabled = true;
    bool m_shown = false;
    bool m_enabled = true;
};

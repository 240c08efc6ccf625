#pragma once
// The program's main window: the view of the job (CSyncJob). It lays out and paints the window,
// takes the user's input, runs the notices and dialogs, and shows what the job tells it; its
// timers, the job's commands and the player's events go on to the job.
//
// The window is registered in the window table under its title, so that a second start can find it
// and the message layer can deliver timers and events to it. UI thread only.

#include "controller/StaticTextControl.h"
#include "job/JobView.h"
#include "job/MainWindowIds.h"
#include "job/SyncJob.h"
#include "platform/windows/MessageMap.h"
#include "platform/windows/WindowProc.h"
#include "ui/window/WidgetWindow.h"

#include <QDialog>
#include <QPoint>
#include <functional>
#include <memory>

class CColorButton;
class CMyComboBox;
class CReportCtrl;
class CStaticEx;
class CWaitDlg;
class CWindowMover;
class QLabel;

class CQuendaDlg : public QDialog, public IWindowProc, public IJobView {
    Q_OBJECT
public:
    explicit CQuendaDlg(QWidget* parent = nullptr);
    ~CQuendaDlg() override;

    HWND Handle() const override { return m_window.Handle(); }
    // The installer's defaults for the settings, handed over by the application before the run.
    void SetInstallerDefaults(int32_t model, int32_t autoSync);
    // This run holds the single-instance lock, so no other run is alive: preference backups lying
    // about were left by runs that ended without giving the preferences back, and go back first.
    void SetSoleInstance(bool sole) { m_soleInstance = sole; }
    // The start-up steps, the modal run, then the destruction steps (the player goes and its
    // preferences come back) before this returns; the dialog's result.
    int DoModal();

    // The start-up steps. False when they completed; true when a check ended the window (it is then
    // not shown). Called by DoModal; tests call it directly and drive the window on virtual time.
    bool OnInitDialog();
    // The destruction steps: the player's events, the drive objects, the player context and the
    // player go, in that order, then the player's preferences come back. Runs once.
    void OnDestroy();
    // The window ended (Close, a failed start-up check, an end request).
    bool IsEnded() const override { return m_ended; }
    // A request to end from outside (a signal, the end of the session): idle, the window ends at
    // once; during a job the job is stopped and cleaned up first. Open modal windows are closed.
    void RequestEnd();
    bool IsEndRequested() const { return m_job.IsEndRequested(); }

    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    // --- window rules -----------------------------------------------------------------------
    // Asks the job to recompute the enabled controls and the status text from its state.
    void UpdateStatus() { m_job.UpdateStatus(); }
    // Switches the controls and sets the status text as the job says.
    void ShowStatus(const Status& status) override;
    // Moves the focus to control id (2, 1012, 1041 or 1014; 0 the control that has it now), or to
    // Close when that control is disabled.
    void ApplyFocusRule(int id) override;
    // A message box (or, for 1720, the timed completion notice) with text and caption by number.
    void ShowNotice(UINT textId, UINT captionId) override;
    bool AskFillCard() override;
    bool RunCountdown() override;
    void RunAlbumDialog() override;
    void ShowStopWait(bool shown) override;
    void EndTrackEdit() override;
    void EndWindow(int result) override;
    // The window's answer to a hit test at a point of its client area: the top band drags it.
    LRESULT OnNcHitTest(const QPoint& client) const;
    // A key-down before any control sees it; true when the window consumed it.
    bool PreTranslateKey(UINT vk);
    // Draws the window's surface; iconic draws the icon centred, as a minimised window does.
    void PaintWindow(QPainter& painter, bool iconic) const;

    // --- what tests and the demo look at ----------------------------------------------------
    CSyncJob& Job() { return m_job; }
    int32_t GetSyncState() const { return m_job.GetSyncState(); }
    // Stores the state; the window is not repainted by this (the status update does that).
    void SetSyncState(int32_t state) { m_job.SetSyncState(state); }
    int32_t ReadyCount() const { return m_job.ReadyCount(); }
    bool IsFinished() const { return m_job.IsFinished(); }
    bool IsAutoStartDone() const { return m_job.IsAutoStartDone(); }
    int32_t PendingRip() const { return m_job.PendingRip(); }
    bool IsTimerArmed(UINT_PTR id) const { return m_job.IsTimerArmed(id); }
    bool IsJobRunning() const { return m_job.IsJobRunning(); }
    bool IsStopWaitShown() const { return m_stopWait != nullptr; }
    CWaitDlg* StopWait() const { return m_stopWait.get(); }
    CCDROMAcc& Source() { return m_job.Source(); }
    CDAPAcc& Destination() { return m_job.Destination(); }
    CPlayerHost& PlayerHost() { return m_job.PlayerHost(); }
    CSettingsStore& Settings() { return m_job.Settings(); }
    CWmpRegAcc& RegAcc() { return m_job.RegAcc(); }
    CJobLog& JobLog() { return m_job.JobLog(); }
    CReportCtrl* TrackList() const { return m_trackList; }
    CStaticEx* StatusText() const { return m_status; }
    QWidget* Control(int id) const;
    DWORD BitRate() const { return m_job.BitRate(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    // --- layout and set-up (QuendaDlgLayout.cpp) ----------------------------------------------
    void CreateControls();
    void ConnectControls();
    void SetupControls();
    void SetControlLook(bool busy);

    // --- start-up and end (QuendaDlg.cpp) -----------------------------------------------------
    bool FailInit(UINT textId);
    // Closing while the end of a job waits for a rip that will not stop: asks, and on Yes ends the
    // program as an end request does, the rip left to the next start.
    void AskEndDuringStuckRip();
    void ReportStrandedRips(const CCDROMAcc::JournalReplay& replay);

    // --- commands, keys and the window's surface (QuendaDlgInput.cpp) ------------------------
    LRESULT OnOpenDestination(WPARAM, LPARAM);
    LRESULT OnClose(WPARAM, LPARAM);
    LRESULT OnCloseRequest(WPARAM, LPARAM);
    LRESULT OnSysCommand(WPARAM, LPARAM);
    LRESULT OnTrackMenuCommand(WPARAM, LPARAM);
    LRESULT OnIgnore(WPARAM, LPARAM);
    LRESULT OnQueryDragIcon(WPARAM, LPARAM);
    LRESULT OnLButtonDown(WPARAM, LPARAM);
    void ShowSystemMenu(const QPoint& globalPos);
    void ShowAboutBox();

    static const MessageMapEntry<CQuendaDlg> kMessageMap[];

    CWidgetWindow m_window;
    UINT m_queryCancelAutoPlay = 0;

    // Controls, owned by the window.
    CColorButton* m_album = nullptr;
    CColorButton* m_openDestination = nullptr;
    CColorButton* m_transfer = nullptr;
    CColorButton* m_close = nullptr;
    CMyComboBox* m_cdCombo = nullptr;
    CMyComboBox* m_destinationCombo = nullptr;
    CReportCtrl* m_trackList = nullptr;
    CStaticEx* m_albumText = nullptr;
    CStaticEx* m_totalSize = nullptr;
    CStaticEx* m_capacity = nullptr;
    CStaticEx* m_free = nullptr;
    CStaticEx* m_status = nullptr;
    QLabel* m_background = nullptr;
    CStaticTextControl m_capacityText;
    CStaticTextControl m_freeText;

    // The job, with the player and the drive objects, for the window's whole life.
    CSyncJob m_job{this};
    std::unique_ptr<CWaitDlg> m_wait;
    std::unique_ptr<CWaitDlg> m_stopWait; // while the end of a job waits for the rip or the copy

    int32_t m_installerModel = 0;
    int32_t m_installerAutoSync = 0;
    bool m_soleInstance = false;

    // The window's life.
    bool m_initDone = false;
    bool m_destroyed = false;
    bool m_ended = false;
    bool m_inModalRun = false;
    bool m_askingEnd = false;
    QPoint m_dragOffset;
    bool m_dragging = false;
    CWindowMover* m_mover = nullptr; // the system menu's move; owned by the window
};

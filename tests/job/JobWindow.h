#pragma once
// A window for the job without widgets: a handle in the window table that takes the job's timers,
// commands and events, stand-ins of the controls its drive objects draw on, and the job's notices
// and questions put through the modal service as the main window puts them. What it was told to
// show is kept for the test.

#include "job/JobView.h"
#include "job/SyncJob.h"
#include "platform/windows/WindowProc.h"
#include "tests/support/views/FakeDrivePicker.h"
#include "tests/support/views/FakeReadout.h"
#include "tests/support/views/FakeTrackList.h"

#include <functional>
#include <vector>

class CJobWindow : public IWindowProc, public IJobView {
public:
    CJobWindow();
    ~CJobWindow() override;
    CJobWindow(const CJobWindow&) = delete;
    CJobWindow& operator=(const CJobWindow&) = delete;

    // The main window's start-up below its controls; true when a check ended the window.
    bool OnInitDialog();
    void OnDestroy();
    // An end request from outside: the job stops and cleans up, then the window ends.
    void RequestEnd();

    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    HWND Handle() const override { return m_hwnd; }
    bool IsEnded() const override { return m_ended; }
    void ShowStatus(const Status& status) override {
        m_status = status;
        if (onStatus) {
            onStatus();
        }
    }
    void ApplyFocusRule(int id) override { m_focusRules.push_back(id); }
    void ShowNotice(UINT textId, UINT captionId) override;
    bool AskFillCard() override;
    bool RunCountdown() override;
    void RunAlbumDialog() override;
    void ShowStopWait(bool shown) override { m_stopWaitShown = shown; }
    void EndTrackEdit() override {}
    void EndWindow(int result) override;

    // What tests read, under the main window's names.
    CSyncJob& Job() { return m_job; }
    int32_t GetSyncState() const { return m_job.GetSyncState(); }
    bool IsJobRunning() const { return m_job.IsJobRunning(); }
    bool IsTimerArmed(UINT_PTR id) const { return m_job.IsTimerArmed(id); }
    int32_t PendingRip() const { return m_job.PendingRip(); }
    bool IsStopWaitShown() const { return m_stopWaitShown; }
    CCDROMAcc& Source() { return m_job.Source(); }
    CDAPAcc& Destination() { return m_job.Destination(); }
    CJobLog& JobLog() { return m_job.JobLog(); }
    const Status& LastStatus() const { return m_status; }
    int Result() const { return m_result; }
    CFakeTrackList* TrackList() { return &m_trackList; }
    // Called each time the job has the status shown.
    std::function<void()> onStatus;

private:
    HWND m_hwnd = nullptr;
    CFakeDrivePicker m_cdCombo;
    CFakeDrivePicker m_destinationCombo;
    CFakeTrackList m_trackList;
    CFakeReadout m_totalSize;
    CFakeReadout m_album;
    CFakeReadout m_used;
    CFakeReadout m_free;
    CSyncJob m_job{this};
    Status m_status;
    std::vector<int> m_focusRules;
    bool m_stopWaitShown = false;
    bool m_ended = false;
    bool m_destroyed = false;
    int m_result = 0;
};

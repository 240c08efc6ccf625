#pragma once
// The job the main window runs. The user picks a CD drive and a destination, ticks tracks and
// presses Transfer; the job has the hidden player rip the disc, copies the ticked tracks onto the
// card on the destination's worker, and reports the outcome. Six window timers pace it (5000 rip
// poll, 5001 copy start, 5002 copy poll, 5003 readiness poll, 5004 player-window watch, 5005
// end-of-job handler); the player's events arrive as numbered messages. The window forwards its
// timers, commands and the player's events here and shows what the job tells it (IJobView).
//
// A job that has started always ends through the end-of-job handler, which cleans up only once the
// rip has stopped and the copy worker has been joined: the job's rips go, the earlier rips come
// back. An end request during a job stops the job, cleans up, and then ends the window.
//
// UI thread only.

#include "destination/DAPAcc.h"
#include "drive/DrivePicker.h"
#include "drive/Readout.h"
#include "drive/TrackListView.h"
#include "drive/ViewRef.h"
#include "job/JobLog.h"
#include "job/JobView.h"
#include "job/SettingsStore.h"
#include "job/SyncState.h"
#include "platform/windows/MessageMap.h"
#include "player/PlayerHost.h"
#include "player/WmpRegAcc.h"
#include "source/CDROMAcc.h"

#include <array>
#include <functional>

class CSyncJob {
public:
    // The views the drive objects draw on, owned by the main window.
    struct Views {
        IDrivePicker* cdCombo = nullptr;
        IDrivePicker* destinationCombo = nullptr;
        ITrackListView* trackList = nullptr;
        IReadout* totalSize = nullptr;
        IReadout* album = nullptr;
        ITextControl* used = nullptr;
        ITextControl* free = nullptr;
    };

    explicit CSyncJob(IJobView* view);
    CSyncJob(const CSyncJob&) = delete;
    CSyncJob& operator=(const CSyncJob&) = delete;

    // Routes a timer, a command or a player event that belongs to the job; false for others.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    // --- start-up and end -------------------------------------------------------------------
    // The main window's start-up steps below its controls: the player's preferences taken over,
    // the hidden player and its events, the drive objects on their views, the journal of a
    // cut-short run replayed (its outcome in *replay), the first fill of both sides and the two
    // timers that run for the window's whole life. 0 when they completed; otherwise the text of
    // the notice that ends the window.
    UINT Start(const Views& views, int32_t installerModel, int32_t installerAutoSync, bool soleInstance,
               CCDROMAcc::JournalReplay* replay);
    // When the main window goes: a copy worker is asked to stop, the player's events, the drive
    // objects, the player context and the player go, in that order, then the player's preferences
    // come back.
    void Shutdown();
    // The rip's bit rate in bits per second, as the player's preferences give it.
    void SetBitRate(DWORD bitRate) { m_bitRate = bitRate; }
    DWORD BitRate() const { return m_bitRate; }

    // --- the window's rules -----------------------------------------------------------------
    // Tells the window which controls are live and what the status line says, from the state.
    void UpdateStatus();
    // No job and no dialog of the job: the user may pick drives, rename, close.
    bool IsIdleForUser() const;
    // Runs a modal window of the main window, counted so the job's handlers can wait for it.
    int RunModal(const std::function<int()>& run);
    // An end requested from outside: the window ends once the job, if any, is stopped and cleaned up.
    void RequestEnd() { m_endRequested = true; }
    bool IsEndRequested() const { return m_endRequested; }
    // The end of a job waits for a rip that has not stopped: the user may end the program and leave
    // the rip to the next start (an end request does that).
    bool IsWaitingForRipStop() const { return m_ripStopWait; }

    // --- timers -----------------------------------------------------------------------------
    bool ArmTimer(UINT_PTR id);
    void KillTimer(UINT_PTR id);
    bool IsTimerArmed(UINT_PTR id) const;
    // Every timer of the job, and the end check.
    void KillAllTimers();

    // --- state ------------------------------------------------------------------------------
    int32_t GetSyncState() const { return m_syncState; }
    void SetSyncState(int32_t state) { m_syncState = state; }
    int32_t ReadyCount() const { return m_readyCount; }
    bool IsFinished() const { return m_finished != 0; }
    bool IsAutoStartDone() const { return m_autoStartDone != 0; }
    int32_t PendingRip() const { return m_pendingRip; }
    bool IsJobRunning() const { return m_jobRunning; }
    CCDROMAcc& Source() { return m_cdrom; }
    CDAPAcc& Destination() { return m_dap; }
    CSettingsStore& Settings() { return m_settings; }
    CPlayerHost& PlayerHost() { return m_playerHost; }
    CWmpRegAcc& RegAcc() { return m_regAcc; }
    CJobLog& JobLog() { return m_jobLog; }

private:
    bool AttachDrives(const Views& views);
    void FirstFill();

    // --- readiness and the start of a job (SyncJob.cpp) ----------------------------------------
    bool SidesReady();
    void RefreshDestination();
    LRESULT OnReadinessPoll(WPARAM, LPARAM);
    void OfferAutoStart();
    LRESULT OnTransfer(WPARAM, LPARAM);
    bool CheckRoom();
    void PrepareRip();
    void OnEarlierRipsSetAside(bool setAside);
    void PreparationFailed();
    void StartJob();

    // --- rip and copy (SyncJobRip.cpp) ----------------------------------------------------------
    LRESULT OnMediaChange(WPARAM, LPARAM);
    void CountStall(int value);
    LRESULT OnRipPoll(WPARAM, LPARAM);
    void OnRipComplete();
    LRESULT OnCopyStart(WPARAM, LPARAM);
    LRESULT OnCopyPoll(WPARAM, LPARAM);
    void EnterEndState(int32_t state);

    // --- the end of a job (SyncJobEnd.cpp) ------------------------------------------------------
    LRESULT OnEndOfJob(WPARAM, LPARAM);
    bool StopJobWork();
    void SetRipStopWait(bool waiting);
    void LeaveJobToNextStart();
    bool IsRipRunning() const;
    void CleanUpJob(int32_t state);
    void ReturnToIdle();
    LRESULT OnEndRequest(WPARAM, LPARAM);
    LRESULT OnEndCheck(WPARAM, LPARAM);
    void AbortJob();

    // --- the player's events, the pickers and the album (SyncJobEvents.cpp) -------------------
    LRESULT OnCdromMediaChange(WPARAM, LPARAM);
    LRESULT OnPlaylistChange(WPARAM, LPARAM);
    LRESULT OnDeviceConnect(WPARAM, LPARAM);
    LRESULT OnDeviceDisconnect(WPARAM, LPARAM);
    LRESULT OnDeviceSyncStateChange(WPARAM, LPARAM);
    LRESULT OnDeviceSyncError(WPARAM, LPARAM);
    LRESULT OnCreatePartnershipComplete(WPARAM, LPARAM);
    LRESULT OnCdCombo(WPARAM, LPARAM);
    LRESULT OnDestinationCombo(WPARAM, LPARAM);
    LRESULT OnAlbum(WPARAM, LPARAM);
    LRESULT OnPlayStateChange(WPARAM, LPARAM);
    LRESULT OnPlayerWatch(WPARAM, LPARAM);

    static const MessageMapEntry<CSyncJob> kMessageMap[];

    IJobView* m_view;
    // The drive objects go before the player host, which lets the player go; the preference
    // object goes last.
    CWmpRegAcc m_regAcc;
    CPlayerHost m_playerHost;
    CSettingsStore m_settings;
    CCDROMAcc m_cdrom;
    CDAPAcc m_dap;
    CJobLog m_jobLog;
    DWORD m_bitRate = 128000;

    int32_t m_syncState = SYNC_INIT;
    int32_t m_readyCount = 0;
    int32_t m_autoStartDone = 0;
    int32_t m_finished = 0;
    int32_t m_pendingRip = -1;
    int32_t m_lastProgress = 0;
    int32_t m_stallCount = 0;
    std::array<UINT_PTR, 6> m_timers{};
    bool m_jobRunning = false;    // from the rip's start until the end-of-job handler cleaned up
    bool m_untilFull = false;     // the user agreed to copy until the card is full
    bool m_copyStarted = false;   // this job's copy worker was started
    bool m_ripStopAsked = false;  // the end-of-job handler asked the player to stop its rip
    int m_modalDepth = 0;         // modal windows the main window runs now (notices, questions, dialogs)
    int m_stopTicks = 0;          // end-of-job ticks spent waiting for the rip to stop
    bool m_ripQuiet = false;      // the rip was seen stopped on the last end-of-job tick
    bool m_ripStopWait = false;   // the end-of-job handler waits for the rip (the wait window shows)
    bool m_waitForRip = false;    // the last StopJobWork waited for the rip, not the copy
    int m_copyStopTicks = 0;      // end-of-job ticks spent waiting for the copy worker to end
    int m_endWaitTicks = 0;       // end-of-job ticks of an end request spent waiting for the rip
    bool m_copyAbandoned = false; // the copy worker was stuck in a write and left to itself
    bool m_ripUnfinished = false; // the player's rip of this job was started and has not completed
    bool m_endCheckArmed = false;
    bool m_endRequested = false;
};

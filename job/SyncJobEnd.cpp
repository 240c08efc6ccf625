// The end of a job and of the window: the end-of-job handler, which cleans up only once the rip has
// stopped and the copy worker has been joined, and the requests to end that come from outside.
#include "drive/PlayerContext.h"
#include "job/MainWindowIds.h"
#include "job/RipStatus.h"
#include "job/SyncJob.h"
#include "platform/messages/MessageLoop.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "source/MediaInfo.h"

namespace {
// End-of-job ticks (2 s each) to wait for the player's rip to stop before the disc is ejected. The
// clean-up never runs under a rip that still stores files: they would stay behind, to be taken
// for the user's own rips by the next job.
constexpr int kEjectAfterTicks = 5;
// Ticks a copy worker gets to end once asked to stop. One stuck in a write that never returns (a
// hung card) is then left to itself and the job ends as failed.
constexpr int kCopyStopTicks = 5;
// With an end request (the window closed, the session ending) the program ends within seconds:
// what has not stopped by then is left to the next start, which the journal tells what to undo.
constexpr int kEndRequestTicks = 2;
} // namespace

LRESULT CSyncJob::OnEndOfJob(WPARAM, LPARAM) {
    KillTimer(kEndOfJobTimer);
    const int32_t state = m_syncState;
    if (!IsJobEndState(state)) {
        // Ripping or copying (or a step between): look again later, for as long as the job runs.
        if (m_jobRunning) {
            ArmTimer(kEndOfJobTimer);
        }
        return 0;
    }
    if (m_modalDepth > 0) {
        // A notice of the job is still open.
        ArmTimer(kEndOfJobTimer);
        return 0;
    }
    if (!StopJobWork()) {
        // The rip or the copy has not stopped yet.
        if (m_endRequested && IsRipRunning() && ++m_endWaitTicks >= kEndRequestTicks) {
            LeaveJobToNextStart();
            return 0;
        }
        m_view->ShowStopWait(true);
        SetRipStopWait(m_waitForRip);
        ArmTimer(kEndOfJobTimer);
        return 0;
    }
    m_view->ShowStopWait(false);
    m_ripStopWait = false;
    // A copy left stuck in its write failed, whatever the state said.
    CleanUpJob(m_copyAbandoned ? SYNC_ERROR : state);
    ReturnToIdle();
    return 0;
}

void CSyncJob::LeaveJobToNextStart() {
    // The player's rip would not stop and the program must end: nothing is cleaned up under it.
    // The set-aside journal still names the job, so the next start takes its rips away (known by
    // the disc, the rip folder and their time) and puts the earlier rips back.
    KillTimer(kRipPollTimer);
    KillTimer(kCopyStartTimer);
    KillTimer(kCopyPollTimer);
    m_dap.RequestStop();
    if (!m_dap.ReapTransfer()) {
        m_dap.AbandonTransfer();
    }
    m_view->ShowStopWait(false);
    m_ripStopWait = false;
    m_cdrom.CloseProgress();
    m_dap.CloseProgress();
    m_jobLog.Add(QStringLiteral("clean-up left to the next start"));
    m_jobLog.End(IDS_RIP_FAILED);
    m_jobRunning = false;
    m_view->EndWindow(IDCANCEL);
}

bool CSyncJob::IsRipRunning() const {
    // The player's rip object knows. A track's status does not: a queued track shows none until
    // the player reaches it, so a rip between two tracks would look stopped.
    if (const WMPRipState state = m_cdrom.RipState(); state != wmprsUnknown) {
        return state == wmprsRipping;
    }
    // Without a rip object (player 10) the tracks as the drive lists them now tell: a track showing
    // its progress is being ripped, and while this job's rip has not completed a track without a
    // status is still to come. Such a rip stops with its disc: once the disc is out no track is
    // listed.
    const ComPtr<IWMPPlaylist> tracks = m_cdrom.DriveTracks();
    bool queued = false;
    const long count = media_info::Count(tracks.Get());
    for (long i = 0; i < count; ++i) {
        const ComPtr<IWMPMedia> item = media_info::Item(tracks.Get(), i);
        QString status;
        if (item && media_info::Read(item.Get(), QStringLiteral("Status"), &status)) {
            const int percent = RipPercentOf(status);
            if (percent >= 0 && percent < 100) {
                return true;
            }
            queued = queued || percent == kRipNotStarted;
        }
    }
    return m_ripUnfinished && queued;
}

void CSyncJob::SetRipStopWait(bool waiting) {
    if (m_ripStopWait != waiting) {
        m_ripStopWait = waiting;
        UpdateStatus(); // Close is live while the rip will not stop
    }
}

bool CSyncJob::StopJobWork() {
    KillTimer(kRipPollTimer);
    KillTimer(kCopyStartTimer);
    m_waitForRip = true;
    // A rip that has not finished is asked to stop even when no track shows its progress at this
    // moment (between two tracks); it counts as stopped only once it was seen quiet on a later tick.
    if (IsRipRunning() || (m_ripUnfinished && !m_ripStopAsked)) {
        m_ripQuiet = false;
        if (!m_ripStopAsked) {
            // The rip interface came with player 11; an older player's rip stops with its disc.
            m_ripStopAsked = true;
            m_cdrom.StopOrEject(PlayerContext().MajorVersion() < 11);
        } else if (++m_stopTicks == kEjectAfterTicks) {
            m_cdrom.StopOrEject(true);
        }
        return false;
    }
    if (m_ripStopAsked && !m_ripQuiet) {
        // Stopped since the last look: one more tick, so a track the player was storing when it
        // stopped is in the library (and taken away with the job's rips) before the clean-up.
        m_ripQuiet = true;
        return false;
    }
    m_waitForRip = false;
    if (m_dap.IsTransferRunning()) {
        // Asked, never waited for: the worker looks at its stop flag between pieces of a file.
        m_dap.RequestStop();
        if (!m_dap.ReapTransfer()) {
            if (++m_copyStopTicks < (m_endRequested ? kEndRequestTicks : kCopyStopTicks)) {
                return false;
            }
            m_jobLog.Add(QStringLiteral("copy worker left in its write"));
            m_dap.AbandonTransfer();
            m_copyAbandoned = true;
        }
    }
    return true;
}

void CSyncJob::CleanUpJob(int32_t state) {
    KillTimer(kRipPollTimer);
    KillTimer(kCopyStartTimer);
    KillTimer(kCopyPollTimer);
    m_cdrom.RemoveRippedTracks();
    m_cdrom.CloseProgress();
    m_dap.CloseProgress();
    m_jobLog.Add(QStringLiteral("clean-up"));
    if (m_copyStarted) {
        m_jobLog.Add(QStringLiteral("files on the card: %1 of %2")
                         .arg(m_dap.CopiedCount())
                         .arg(m_dap.FileList().size()));
    }
    UINT text = 0;
    UINT caption = 0;
    switch (state) {
    case SYNC_RIPPING_ERROR:
        text = IDS_RIP_FAILED;
        caption = IDS_CAPTION_ERROR;
        break;
    case SYNC_SYNCING_DONE:
        m_finished = 1;
        text = IDS_COPY_DONE;
        caption = IDS_APP_TITLE;
        break;
    case SYNC_ERROR:
        text = IDS_COPY_FAILED;
        caption = IDS_CAPTION_ERROR;
        break;
    default:
        text = IDS_COPY_CANCELLED;
        caption = IDS_APP_TITLE;
        break;
    }
    m_jobLog.Add(QStringLiteral("notice"));
    if (!m_endRequested) {
        m_view->ShowNotice(text, caption);
    }
    if (state == SYNC_ERROR) {
        // After the notice and a fresh status: a player device that synchronises on its own is
        // stopped too.
        UpdateStatus();
        m_dap.Stop();
    }
    m_jobLog.End(text);
}

void CSyncJob::ReturnToIdle() {
    m_cdrom.Refresh(false, true);
    m_cdrom.OpenDisc(true);
    m_cdrom.FillTrackList(m_bitRate, false);
    m_cdrom.ShowAlbumTitle();
    m_dap.Refresh(false, true);
    RefreshDestination();
    m_pendingRip = -1;
    m_jobRunning = false;
    m_copyStarted = false;
    m_ripStopAsked = false;
    m_ripQuiet = false;
    m_ripStopWait = false;
    m_stopTicks = 0;
    m_copyStopTicks = 0;
    m_endWaitTicks = 0;
    m_copyAbandoned = false;
    m_ripUnfinished = false;
    SetSyncState(SYNC_INIT);
    UpdateStatus();
    m_view->ApplyFocusRule(IDC_TRANSFER);
    if (m_endRequested) {
        m_view->EndWindow(IDCANCEL);
    }
}

LRESULT CSyncJob::OnEndRequest(WPARAM, LPARAM) {
    if (!m_view->IsEnded() && !m_endCheckArmed) {
        m_endCheckArmed = ::SetTimer(m_view->Handle(), kEndCheckTimer, kEndCheckMs, nullptr) != 0;
    }
    return 0;
}

LRESULT CSyncJob::OnEndCheck(WPARAM, LPARAM) {
    if (m_view->IsEnded()) {
        ::KillTimer(m_view->Handle(), kEndCheckTimer);
        m_endCheckArmed = false;
        return 0;
    }
    if (m_modalDepth > 0) {
        return 0; // a handler still unwinds from its modal window
    }
    if (m_syncState == SYNC_INIT || m_syncState == SYNC_WAIT) {
        if (!m_jobRunning) {
            ::KillTimer(m_view->Handle(), kEndCheckTimer);
            m_endCheckArmed = false;
            m_view->EndWindow(IDCANCEL);
        }
        return 0;
    }
    AbortJob();
    return 0;
}

void CSyncJob::AbortJob() {
    switch (m_syncState) {
    case SYNC_RIPPING:
        KillTimer(kRipPollTimer);
        EnterEndState(SYNC_RIPPING_ERROR);
        break;
    case SYNC_SYNCING:
        KillTimer(kCopyStartTimer);
        KillTimer(kCopyPollTimer);
        if (m_dap.IsTransferRunning()) {
            m_dap.Stop();
        }
        EnterEndState(SYNC_ABORT);
        break;
    default:
        // Checks before the rip (their handler is still returning), the album dialog closing, or
        // an end state that the end-of-job handler is about to clean up.
        break;
    }
    if (m_jobRunning && IsJobEndState(m_syncState) && !IsTimerArmed(kEndOfJobTimer)) {
        ArmTimer(kEndOfJobTimer);
    }
}

// The job's message table, its timers, the window's rules, the readiness poll and the start of a
// job: the Transfer command, its checks and the rip's preparation.
#include "job/SyncJob.h"

#include "drive/PlayerContext.h"
#include "job/MainWindowIds.h"
#include "job/PreferenceSteps.h"
#include "platform/messages/MessageLoop.h"
#include "platform/system/WaitCursor.h"
#include "player/PlayerMessages.h"
#include "player/WmpRegAcc.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"

const MessageMapEntry<CSyncJob> CSyncJob::kMessageMap[] = {
    {WM_TIMER, kRipPollTimer, &CSyncJob::OnRipPoll},
    {WM_TIMER, kCopyStartTimer, &CSyncJob::OnCopyStart},
    {WM_TIMER, kCopyPollTimer, &CSyncJob::OnCopyPoll},
    {WM_TIMER, kReadinessTimer, &CSyncJob::OnReadinessPoll},
    {WM_TIMER, kEndOfJobTimer, &CSyncJob::OnEndOfJob},
    {WM_TIMER, kEndCheckTimer, &CSyncJob::OnEndCheck},
    {WM_COMMAND, IDC_TRANSFER, &CSyncJob::OnTransfer},
    {WM_COMMAND, IDC_ALBUM_BUTTON, &CSyncJob::OnAlbum},
    {WM_COMMAND, IDC_CD_COMBO, &CSyncJob::OnCdCombo},
    {WM_COMMAND, IDC_DEST_COMBO, &CSyncJob::OnDestinationCombo},
    {WM_WMP_CDROMMEDIACHANGE, 0, &CSyncJob::OnCdromMediaChange},
    {WM_WMP_MEDIACHANGE, 0, &CSyncJob::OnMediaChange},
    {WM_WMP_PLAYLISTCHANGE, 0, &CSyncJob::OnPlaylistChange},
    {WM_WMP_DEVICECONNECT, 0, &CSyncJob::OnDeviceConnect},
    {WM_WMP_DEVICEDISCONNECT, 0, &CSyncJob::OnDeviceDisconnect},
    {WM_WMP_DEVICESYNCSTATECHANGE, 0, &CSyncJob::OnDeviceSyncStateChange},
    {WM_WMP_DEVICESYNCERROR, 0, &CSyncJob::OnDeviceSyncError},
    {WM_WMP_CREATEPARTNERSHIPCOMPLETE, 0, &CSyncJob::OnCreatePartnershipComplete},
    {WM_WMP_PLAYSTATECHANGE, 0, &CSyncJob::OnPlayStateChange},
    {WM_TIMER, kPlayerWatchTimer, &CSyncJob::OnPlayerWatch},
    {WM_APP_END_REQUEST, 0, &CSyncJob::OnEndRequest},
};

CSyncJob::CSyncJob(IJobView* view) : m_view(view) {}

bool CSyncJob::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    return RouteMessage(this, kMessageMap, message, wParam, lParam, result);
}

UINT CSyncJob::Start(const Views& views, int32_t installerModel, int32_t installerAutoSync, bool soleInstance,
                     CCDROMAcc::JournalReplay* replay) {
    // 4. Not beside a running stand-alone player; its preferences are left as they are.
    if (CPlayerHost::FindPlayerWindow()) {
        return IDS_ERR_PLAYER_RUNNING;
    }

    // Backups left by runs that ended without giving the player's preferences back: the oldest
    // holds the user's own values, which must be in place before they are backed up again.
    if (soleInstance) {
        m_regAcc.RestoreLeftoverBackups();
    }

    // 5 to 8. The player's preferences are backed up and ours written; the settings' defaults on a
    // first run; the file naming of the player model.
    TakeOverPlayerPreferences(m_regAcc, m_settings, installerModel, installerAutoSync);
    m_bitRate = static_cast<DWORD>(m_regAcc.Mp3RecordRate());

    // 9, 10. The hidden player and its events.
    if (!m_playerHost.CreatePlayer(m_view->Handle()) || !m_playerHost.ConnectPlayerEvents(m_view->Handle())) {
        return IDS_ERR_SETUP_FAILED;
    }

    // 11. The player context, the drive objects and their views.
    if (!AttachDrives(views)) {
        return IDS_ERR_NOT_INSTALLED;
    }
    // A run that was cut short (a crash, a power cut) may have left earlier rips aside and its own
    // rips in the library: put that right before anything else looks at the disc.
    *replay = CCDROMAcc::ReplayJournal();

    // 12. The first fill of both sides.
    FirstFill();

    // 13. The two timers that run for the window's whole life.
    ArmTimer(kReadinessTimer);
    ArmTimer(kPlayerWatchTimer);
    return 0;
}

void CSyncJob::Shutdown() {
    // A copy worker is asked to stop before the player goes; one stuck in a write is left to itself
    // when the destination goes, so the end never waits for a card.
    if (m_dap.IsTransferRunning()) {
        m_dap.Stop();
    }
    m_playerHost.ShutdownPlayer([this] {
        m_cdrom.Detach();
        m_dap.Detach();
        PlayerContext().ReleasePlayer();
    });
    // Last: the player's preferences come back once the player is gone.
    GiveBackPlayerPreferences(m_regAcc);
}

bool CSyncJob::AttachDrives(const Views& views) {
    const CAxWindow* host = m_playerHost.HostWindow();
    return PlayerContext().AttachPlayer(host ? host->m_hWnd : nullptr) && m_cdrom.Attach(views.cdCombo) &&
           m_dap.Attach(views.destinationCombo) &&
           m_cdrom.SetDisplayControls(views.trackList, views.totalSize, views.album) &&
           m_dap.SetCapacityControls(views.used, views.free);
}

void CSyncJob::FirstFill() {
    m_cdrom.Refresh(true, true);
    m_cdrom.OpenDisc(true);
    m_cdrom.FillTrackList(m_bitRate, true);
    m_cdrom.ShowAlbumTitle();
    m_dap.Refresh(true, true);
    RefreshDestination();
}

bool CSyncJob::IsTimerArmed(UINT_PTR id) const {
    return id >= kRipPollTimer && id <= kEndOfJobTimer && m_timers[id - kRipPollTimer] != 0;
}

bool CSyncJob::ArmTimer(UINT_PTR id) {
    UINT_PTR& handle = m_timers[id - kRipPollTimer];
    if (handle != 0) {
        return false; // never armed twice
    }
    static constexpr UINT periods[] = {kRipPollMs,   kCopyStartMs,   kCopyPollMs,
                                       kReadinessMs, kPlayerWatchMs, kEndOfJobMs};
    handle = ::SetTimer(m_view->Handle(), id, periods[id - kRipPollTimer], nullptr);
    return handle != 0;
}

void CSyncJob::KillTimer(UINT_PTR id) {
    UINT_PTR& handle = m_timers[id - kRipPollTimer];
    if (handle != 0) {
        ::KillTimer(m_view->Handle(), id);
        handle = 0;
    }
}

void CSyncJob::KillAllTimers() {
    for (UINT_PTR id = kRipPollTimer; id <= kEndOfJobTimer; ++id) {
        KillTimer(id);
    }
    if (m_endCheckArmed) {
        ::KillTimer(m_view->Handle(), kEndCheckTimer);
        m_endCheckArmed = false;
    }
}

bool CSyncJob::IsIdleForUser() const {
    return m_syncState == SYNC_INIT || m_syncState == SYNC_WAIT;
}

int CSyncJob::RunModal(const std::function<int()>& run) {
    ++m_modalDepth;
    const int result = run();
    --m_modalDepth;
    return result;
}

void CSyncJob::UpdateStatus() {
    using Owner = IJobView::Status::Owner;
    const int state = m_syncState;
    const int source = m_cdrom.GetState();
    const int destination = m_dap.GetState();
    IJobView::Status status;
    const bool idle = state == SYNC_INIT || state == SYNC_WAIT;
    if (!idle) {
        // A job (or the album dialog) owns the window: nothing may change under it. The job is
        // over only once the end-of-job handler has cleaned up, so the end states count here too.
        status.owner = Owner::Job;
        status.close = m_ripStopWait;
        if (state == SYNC_SYNCING_DONE) {
            status.text = LoadString(IDS_STATUS_NEXT_CD);
        }
    } else if (state == SYNC_WAIT) {
        status.owner = Owner::Ready;
        status.text = LoadString(IDS_STATUS_READY);
        status.destinationCombo = m_settings.AutoSync(true) == 0;
        status.cdCombo = true;
        status.trackList = true;
        status.album = true;
        status.close = true;
        status.openDestination = true;
        status.transfer = true;
    } else {
        status.owner = Owner::Waiting;
        switch (source) {
        case 0:
            status.text = LoadString(IDS_STATUS_NO_DRIVE);
            break;
        case 1:
            status.cdCombo = true;
            status.text = LoadString(IDS_STATUS_INSERT_CD);
            break;
        default: {
            status.cdCombo = true;
            const bool free = m_pendingRip == -1 || m_pendingRip == m_cdrom.TrackCount(false) - 1;
            status.trackList = free;
            status.album = free;
            break;
        }
        }
        if (destination == 0) {
            if (!status.text.isEmpty()) {
                status.text += QLatin1Char('\n');
            }
            status.text += LoadString(IDS_STATUS_INSERT_CARD);
        } else {
            status.destinationCombo = m_settings.AutoSync(true) == 0;
            status.openDestination = true;
        }
        status.close = true;
    }
    // After a job that went well the hint to put in another disc stays until something changes.
    status.setText = !(m_finished && state != SYNC_SYNCING_DONE);
    m_view->ShowStatus(status);
}

void CSyncJob::RefreshDestination() {
    m_dap.Prepare();
    m_dap.UpdateCapacity();
}

bool CSyncJob::SidesReady() {
    // Ready means a list filled from the disc in the drive now, with at least one row: ticks and
    // sizes of an earlier disc (or of an empty fill) would make the checks before a job meaningless.
    if (m_dap.GetState() != CDAPAcc::kReady || m_cdrom.GetState() != 2 || !m_cdrom.IsTrackListCurrent()) {
        return false;
    }
    return m_pendingRip == -1 || m_pendingRip == m_cdrom.TrackCount(false) - 1;
}

LRESULT CSyncJob::OnReadinessPoll(WPARAM, LPARAM) {
    KillTimer(kReadinessTimer);
    switch (m_syncState) {
    case SYNC_INIT:
        m_cdrom.Refresh(false, false);
        m_cdrom.OpenDisc(true);
        // A disc that was not readable yet when its change was reported (or a drive plugged in
        // with its disc) is listed now.
        m_cdrom.RefreshTrackList(m_bitRate);
        m_dap.Refresh(false, false);
        RefreshDestination();
        [[fallthrough]];
    case SYNC_WAIT: {
        const bool ready = SidesReady();
        if (ready && m_readyCount == 3) {
            SetSyncState(SYNC_WAIT);
            if (m_settings.AutoSync(true) != 0 && m_autoStartDone == 0) {
                OfferAutoStart();
            }
        } else if (ready) {
            ++m_readyCount;
            SetSyncState(SYNC_INIT);
        } else {
            m_readyCount = 0;
            SetSyncState(SYNC_INIT);
        }
        if (m_dap.GetState() != CDAPAcc::kNoDestination) {
            m_dap.UpdateCapacity();
        }
        UpdateStatus();
        break;
    }
    case SYNC_SETTINGS:
        if (m_dap.GetState() != CDAPAcc::kNoDestination) {
            m_dap.UpdateCapacity();
        }
        UpdateStatus();
        break;
    default:
        break; // a job owns the window
    }
    // Runs for the window's whole life.
    if (!m_view->IsEnded()) {
        ArmTimer(kReadinessTimer);
    }
    return 0;
}

void CSyncJob::OfferAutoStart() {
    m_autoStartDone = 1;
    if (m_view->RunCountdown() && !m_endRequested) {
        // As a click on Transfer; the command checks again that both sides are still ready.
        ::PostMessage(m_view->Handle(), WM_COMMAND, MAKEWPARAM(IDC_TRANSFER, BN_CLICKED), 0);
    }
}

LRESULT CSyncJob::OnTransfer(WPARAM, LPARAM) {
    // A click reaches here only while the button is live, but a posted command (the countdown's)
    // can arrive after a disc or a card went: only a window that is still ready starts a job.
    if (m_syncState != SYNC_WAIT || m_endRequested) {
        return 0;
    }
    // Look again at both sides: a card or a disc may have gone since the last poll.
    RefreshDestination();
    if (!m_cdrom.OpenDisc(false) || !SidesReady()) {
        m_readyCount = 0;
        SetSyncState(SYNC_INIT);
        UpdateStatus();
        return 0;
    }
    CWaitCursor wait;
    m_view->EndTrackEdit();
    SetSyncState(SYNC_PRE_RIPPING);
    m_view->ApplyFocusRule(IDC_TRANSFER);
    UpdateStatus();
    m_cdrom.TakeSelection(false);
    m_jobLog.Begin();
    if (!CheckRoom()) {
        m_jobLog.End(0);
        m_view->ApplyFocusRule(IDC_TRANSFER);
        SetSyncState(SYNC_WAIT);
        UpdateStatus();
        return 0;
    }
    m_finished = 0;
    m_autoStartDone = 1;
    PrepareRip(); // goes on once the earlier rips are set aside
    return 0;
}

bool CSyncJob::CheckRoom() {
    bool chosen = false;
    bool oneFits = false;
    double total = 0;
    const float cardFree = m_dap.FreeMegabytes();
    for (int n = 1; n - 1 < m_cdrom.TrackCount(true); ++n) {
        if (!m_cdrom.Selection().IsChosen(n)) {
            continue;
        }
        chosen = true;
        const double size = m_cdrom.TrackSize(n - 1);
        if (double(cardFree) > size) {
            oneFits = true;
        }
        total += size;
    }
    if (!chosen) {
        m_view->ShowNotice(IDS_NOTHING_CHOSEN, IDS_CAPTION_ERROR);
        return false;
    }
    if (!oneFits) {
        m_view->ShowNotice(IDS_NO_TRACK_FITS, IDS_CAPTION_ERROR);
        return false;
    }
    // The whole disc is ripped, whatever is ticked.
    if (double(CCDROMAcc::FreeMegabytes(m_regAcc.RecordPath())) < m_cdrom.TotalSize()) {
        m_view->ShowNotice(IDS_PC_SPACE_LOW, IDS_CAPTION_WARNING);
        return false;
    }
    m_untilFull = false;
    if (double(cardFree) < total) {
        if (!m_view->AskFillCard() || m_endRequested) {
            return false;
        }
        m_untilFull = true; // the copy fills the card as far as it goes
    }
    return true;
}

void CSyncJob::PrepareRip() {
    m_jobLog.Add(QStringLiteral("preparation"));
    if (!m_cdrom.PruneMissingFiles()) {
        PreparationFailed();
        return;
    }
    // The earlier rips' files are copied and deleted off the window thread, which stays in state 3
    // meanwhile (its controls off, the readiness poll idle); the job goes on when they are done.
    m_cdrom.SetAsideEarlierRipsThen(m_regAcc.RecordPath(),
                                    [this](bool setAside) { OnEarlierRipsSetAside(setAside); });
}

void CSyncJob::OnEarlierRipsSetAside(bool setAside) {
    // From here on earlier rips may wait in the work folder: a failure puts them back first. The
    // window may have been asked to end, or the disc changed, while the files moved: no rip then.
    const bool prepared = setAside && !m_endRequested && m_cdrom.IsTrackListCurrent() &&
                          m_cdrom.CheckAlbumOrder() && m_cdrom.PrepareTrackTags(m_settings.Model(true)) &&
                          m_cdrom.CopyTagsToLibrary() && m_cdrom.TakeAlbumSnapshot();
    if (!prepared) {
        m_cdrom.RemoveRippedTracks();
        PreparationFailed();
        return;
    }
    StartJob();
}

void CSyncJob::PreparationFailed() {
    if (!m_endRequested) {
        m_view->ShowNotice(IDS_RIP_FAILED, IDS_CAPTION_ERROR);
    }
    m_jobLog.End(IDS_RIP_FAILED);
    m_view->ApplyFocusRule(IDC_TRANSFER);
    SetSyncState(SYNC_WAIT);
    UpdateStatus();
}

void CSyncJob::StartJob() {
    // What a job before this one left behind counts for nothing in this one.
    m_pendingRip = -1;
    m_lastProgress = 0;
    m_stallCount = 0;
    m_copyStarted = false;
    m_ripStopAsked = false;
    m_jobRunning = true;
    ArmTimer(kEndOfJobTimer);
    SetSyncState(SYNC_RIPPING);
    UpdateStatus();
    m_jobLog.Add(QStringLiteral("rip"));
    const int started = m_cdrom.StartRip();
    m_ripUnfinished = started == 0;
    if (started < 0) {
        SetSyncState(SYNC_RIPPING_ERROR);
        UpdateStatus();
    }
    ArmTimer(kRipPollTimer);
    m_view->ApplyFocusRule(IDC_TRANSFER);
}

// The main window's start-up steps and its destruction.
#include "controller/QuendaDlg.h"
#include "controller/WaitDlg.h"
#include "platform/files/Volumes.h"
#include "platform/messages/ModalService.h"
#include "platform/system/SystemServices.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "ui/Bitmaps.h"
#include "ui/MyComboBox.h"
#include "ui/ReportCtrl.h"
#include "ui/StaticEx.h"

#include <QDir>

bool CQuendaDlg::OnInitDialog() {
    m_initDone = true;
    // 1. The about box's item sits in the system menu (built when it opens); the icons.
    setWindowIcon(LoadAppIcon());

    // 2. The wait window, which keeps this one disabled while it exists.
    BeginWaitCursor();
    m_wait = std::make_unique<CWaitDlg>();
    m_wait->Create(Handle());
    m_wait->SetText(LoadString(IDS_STARTING_UP));

    // 3. Texts and the track list's look.
    SetupControls();

    // 4 to 13. The player's preferences, the hidden player, the drive objects on the controls, the
    // first fill and the window's two timers.
    const CSyncJob::Views views{m_cdCombo,   m_destinationCombo, m_trackList, m_totalSize,
                                m_albumText, &m_capacityText,    &m_freeText};
    CCDROMAcc::JournalReplay replay;
    if (const UINT failure =
            m_job.Start(views, m_installerModel, m_installerAutoSync, m_soleInstance, &replay)) {
        return FailInit(failure);
    }

    // 14. The status, the end of the wait window, the focus.
    UpdateStatus();
    m_wait->Destroy();
    m_wait.reset();
    ApplyFocusRule(IDC_CLOSE);
    EndWaitCursor();
    ReportStrandedRips(replay);
    return false;
}

void CQuendaDlg::ReportStrandedRips(const CCDROMAcc::JournalReplay& replay) {
    using Outcome = CCDROMAcc::JournalReplay::Outcome;
    // Earlier rips that could not go back stay in the work folder, out of the library; the user
    // must learn where, or they look lost. A damaged journal is never acted on, so whatever it
    // listed is still there too.
    const bool stranded = replay.outcome == Outcome::CorruptKeptAside ||
                          replay.outcome == Outcome::Unreadable ||
                          (replay.outcome == Outcome::Partly && replay.waiting > 0);
    if (!stranded || replay.workFolder.isEmpty()) {
        return;
    }
    // The folder as the user finds it in a file manager.
    const QString host = HostPathOf(replay.workFolder);
    const QString folder = host.isEmpty() ? replay.workFolder : QDir::toNativeSeparators(host);
    m_job.RunModal([&] {
        return ::MessageBox(Handle(), LoadString(IDS_EARLIER_RIPS_KEPT).arg(folder),
                            LoadString(IDS_CAPTION_WARNING), MB_OK | MB_ICONWARNING | MB_TOPMOST);
    });
}

bool CQuendaDlg::FailInit(UINT textId) {
    // The wait window is topmost: it goes before the notice so it cannot cover it.
    m_wait->Destroy();
    m_wait.reset();
    EndWaitCursor();
    ShowNotice(textId, IDS_CAPTION_WARNING);
    EndWindow(IDCANCEL);
    return true;
}

void CQuendaDlg::OnDestroy() {
    if (m_destroyed) {
        return;
    }
    m_destroyed = true;
    m_job.KillAllTimers();
    if (m_wait) {
        m_wait->Destroy();
        m_wait.reset();
    }
    ShowStopWait(false);
    m_job.Shutdown();
}

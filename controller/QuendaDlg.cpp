// The main window: its message table, its start-up steps and its destruction, and the requests
// the window itself answers.
#include "controller/QuendaDlg.h"

#include "controller/WaitDlg.h"
#include "platform/files/Volumes.h"
#include "platform/messages/MessageLoop.h"
#include "platform/messages/ModalService.h"
#include "platform/system/SystemServices.h"
#include "player/PlayerMessages.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "text/TextRules.h"
#include "ui/Bitmaps.h"
#include "ui/MyComboBox.h"
#include "ui/ReportCtrl.h"
#include "ui/StaticEx.h"

#include <QCloseEvent>
#include <QDir>

// The window's own messages; timers, commands and player events of the job go on to it.
const MessageMapEntry<CQuendaDlg> CQuendaDlg::kMessageMap[] = {
    {WM_COMMAND, IDC_OPEN_DEST, &CQuendaDlg::OnOpenDestination},
    {WM_COMMAND, IDC_CLOSE, &CQuendaDlg::OnClose},
    {WM_COMMAND, CReportCtrl::ID_TRACK_EDIT, &CQuendaDlg::OnTrackMenuCommand},
    {WM_COMMAND, CReportCtrl::ID_TRACK_TOGGLE, &CQuendaDlg::OnTrackMenuCommand},
    {WM_COMMAND, CReportCtrl::ID_TRACK_MENU_CANCEL, &CQuendaDlg::OnIgnore},
    {WM_SYSCOMMAND, 0, &CQuendaDlg::OnSysCommand},
    {WM_CLOSE, 0, &CQuendaDlg::OnCloseRequest},
    {WM_QUERYDRAGICON, 0, &CQuendaDlg::OnQueryDragIcon},
    {WM_LBUTTONDOWN, 0, &CQuendaDlg::OnLButtonDown},
    {WM_RBUTTONDOWN, 0, &CQuendaDlg::OnLButtonDown},
};

CQuendaDlg::CQuendaDlg(QWidget* parent) : QDialog(parent) {
    CreateControls();
    m_window.Bind(this, this);
    m_queryCancelAutoPlay = RegisterWindowMessage(QStringLiteral("QueryCancelAutoPlay"));
    ConnectControls();
}

CQuendaDlg::~CQuendaDlg() {
    OnDestroy();
    m_window.Unbind();
}

void CQuendaDlg::SetInstallerDefaults(int32_t model, int32_t autoSync) {
    m_installerModel = model;
    m_installerAutoSync = autoSync;
}

int CQuendaDlg::DoModal() {
    if (!OnInitDialog() && !m_ended) {
        m_inModalRun = true;
        exec();
        m_inModalRun = false;
    }
    OnDestroy();
    return result();
}

LRESULT CQuendaDlg::WindowProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == m_queryCancelAutoPlay && m_queryCancelAutoPlay != 0) {
        return 1; // no AutoPlay for a disc inserted while the window runs
    }
    if (message == WM_NCHITTEST) {
        // lParam: the point in client coordinates, x in the low and y in the high word.
        return OnNcHitTest(QPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
    }
    LRESULT result = 0;
    if (RouteMessage(this, kMessageMap, message, wParam, lParam, &result) ||
        m_job.OnMessage(message, wParam, lParam, &result)) {
        return result;
    }
    return 0;
}

QWidget* CQuendaDlg::Control(int id) const {
    return findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void CQuendaDlg::EndWindow(int result) {
    m_ended = true;
    m_job.KillAllTimers();
    done(result);
}

void CQuendaDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_window.SyncFromWidget();
}

void CQuendaDlg::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    m_window.SyncFromWidget();
}

void CQuendaDlg::closeEvent(QCloseEvent* event) {
    // The close box, Alt+F4 and the window manager ask the window; it decides in its message table.
    event->ignore();
    ::SendMessage(Handle(), WM_CLOSE, 0, 0);
}

void CQuendaDlg::reject() {
    // Escape and the close box reach QDialog::reject(); both are decided elsewhere.
}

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
    // listed is still there too, and is told at every start until it is gone from there.
    const bool stranded = replay.outcome == Outcome::CorruptKeptAside ||
                          replay.outcome == Outcome::Unreadable ||
                          replay.outcome == Outcome::LeftInWorkFolder ||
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

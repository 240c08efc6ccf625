/*
 * Gives the job a window it can run in without widgets. The constructor enters this object in the
 * platform window table as the procedure of a new handle, so messages for that handle reach the
 * job through WindowProc. OnInitDialog starts the job on the member controls, and every notice,
 * question and named dialog then goes through the job's RunModal. OnDestroy, called directly or
 * from the destructor, shuts the job down once.
 */
#include "tests/job/JobWindow.h"

#include "job/MainWindowIds.h"
#include "platform/Platform.h"
#include "platform/messages/MessageLoop.h"
#include "platform/messages/ModalService.h"
#include "platform/windows/WindowTable.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"

namespace {
// What the real windows answer when they run to their end: the countdown runs out, a notice and
// the album dialog are closed.
constexpr int kCountdownRanOut = 1;

// With no modal service the answer comes back at once; with one, the service gets the dialog's
// name and a callback that yields the answer.
int RunNamed(const QString& name, int answer) {
    IModalService* modal = CPlatform::Current().modal;
    return modal ? modal->RunModal(name, [answer] { return answer; }) : answer;
}
} // namespace

CJobWindow::CJobWindow() {
    CWindowTable::Window record;
    record.title = QStringLiteral("CJobWindow");
    record.className = QStringLiteral("CJobWindow");
    record.visible = true;
    record.proc = this;
    m_hwnd = CPlatform::Current().windows->Create(record);
}

CJobWindow::~CJobWindow() {
    OnDestroy();
    if (CWindowTable* table = CPlatform::Current().windows) {
        table->Destroy(m_hwnd);
    }
}

bool CJobWindow::OnInitDialog() {
    const CSyncJob::Views views{
        &m_cdCombo, &m_destinationCombo, &m_trackList, &m_totalSize, &m_album, &m_used, &m_free};
    CCDROMAcc::JournalReplay replay;
    // A nonzero result is the string id of the failure: it is shown as a warning and the window
    // ends with IDCANCEL.
    if (const UINT failure = m_job.Start(views, 0, 0, false, &replay)) {
        ShowNotice(failure, IDS_CAPTION_WARNING);
        EndWindow(IDCANCEL);
        return true;
    }
    m_job.UpdateStatus();
    return false;
}

void CJobWindow::OnDestroy() {
    if (m_destroyed) {
        return;
    }
    m_destroyed = true;
    m_job.KillAllTimers();
    m_job.Shutdown();
}

void CJobWindow::RequestEnd() {
    if (m_ended) {
        return;
    }
    // Once EndWindow has run this does nothing; otherwise the job is told first, and then the end
    // request is posted to the window's own handle.
    m_job.RequestEnd();
    ::PostMessage(m_hwnd, WM_APP_END_REQUEST, 0, 0);
}

LRESULT CJobWindow::WindowProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    m_job.OnMessage(message, wParam, lParam, &result);
    return result;
}

void CJobWindow::ShowNotice(UINT textId, UINT captionId) {
    // The copy-done notice opens the auto-close dialog instead of a message box.
    if (textId == IDS_COPY_DONE) {
        m_job.RunModal([] { return RunNamed(QStringLiteral("CAutoCloseDlg2"), IDOK); });
        return;
    }
    UINT type = MB_OK | MB_TOPMOST;
    if (captionId == IDS_CAPTION_ERROR) {
        type |= MB_ICONERROR;
    } else if (captionId == IDS_CAPTION_WARNING) {
        type |= MB_ICONWARNING;
    }
    m_job.RunModal([&] { return ::MessageBox(m_hwnd, LoadString(textId), LoadString(captionId), type); });
}

bool CJobWindow::AskFillCard() {
    return m_job.RunModal([this] {
        return ::MessageBox(m_hwnd, LoadString(IDS_ASK_FILL_CARD), LoadString(IDS_APP_TITLE),
                            MB_YESNO | MB_TOPMOST);
    }) == IDYES;
}

bool CJobWindow::RunCountdown() {
    return m_job.RunModal([] { return RunNamed(QStringLiteral("CAutoCloseDlg"), kCountdownRanOut); }) ==
           kCountdownRanOut;
}

void CJobWindow::RunAlbumDialog() {
    m_job.RunModal([] { return RunNamed(QStringLiteral("CAlbumDlg"), IDCANCEL); });
}

void CJobWindow::EndWindow(int result) {
    m_ended = true;
    m_result = result;
    m_job.KillAllTimers();
}

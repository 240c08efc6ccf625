#include "controller/QuendaDlg.h"

#include "controller/WaitDlg.h"
#include "platform/messages/MessageLoop.h"
#include "player/PlayerMessages.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "text/TextRules.h"
#include "ui/ReportCtrl.h"

#include <QCloseEvent>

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

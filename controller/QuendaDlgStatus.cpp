// What the window shows of the job: the live controls and the status text, where the focus goes,
// and the notices, questions and dialogs it runs for the job.
#include "controller/AlbumDlg.h"
#include "controller/AutoCloseDlg.h"
#include "controller/AutoCloseDlg2.h"
#include "controller/QuendaDlg.h"
#include "controller/WaitDlg.h"
#include "platform/messages/MessageLoop.h"
#include "platform/messages/ModalService.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "ui/ColorButton.h"
#include "ui/MyComboBox.h"
#include "ui/ReportCtrl.h"
#include "ui/StaticEx.h"

#include <QApplication>

namespace {
// Switches a control's own enabled state only when it differs. The control's own state counts, not
// what it inherits: the window is disabled while its start-up wait window shows, and the controls
// must come out of that in the state the status gave them.
void EnableIfChanged(QWidget* control, bool enable) {
    if (control->isEnabledTo(control->parentWidget()) != enable) {
        control->setEnabled(enable);
    }
}
} // namespace

void CQuendaDlg::ShowStatus(const Status& status) {
    using Owner = Status::Owner;
    auto enableList = [this](bool enable) {
        if (m_trackList->IsListEnabled() != enable) {
            m_trackList->EnableList(enable);
        }
    };
    // In the order each case has always switched them: a control that loses the focus hands it to
    // the next live one.
    switch (status.owner) {
    case Owner::Job:
        // Close only while the end of the job waits for a rip that will not stop.
        for (QWidget* control :
             {static_cast<QWidget*>(m_destinationCombo), static_cast<QWidget*>(m_cdCombo),
              static_cast<QWidget*>(m_album), static_cast<QWidget*>(m_close),
              static_cast<QWidget*>(m_openDestination), static_cast<QWidget*>(m_transfer)}) {
            EnableIfChanged(control, control == m_close && status.close);
        }
        enableList(false);
        break;
    case Owner::Ready:
        EnableIfChanged(m_destinationCombo, status.destinationCombo);
        EnableIfChanged(m_cdCombo, status.cdCombo);
        enableList(status.trackList);
        EnableIfChanged(m_album, status.album);
        EnableIfChanged(m_close, status.close);
        EnableIfChanged(m_openDestination, status.openDestination);
        EnableIfChanged(m_transfer, status.transfer);
        break;
    case Owner::Waiting:
        EnableIfChanged(m_cdCombo, status.cdCombo);
        enableList(status.trackList);
        EnableIfChanged(m_album, status.album);
        EnableIfChanged(m_destinationCombo, status.destinationCombo);
        EnableIfChanged(m_openDestination, status.openDestination);
        EnableIfChanged(m_close, status.close);
        EnableIfChanged(m_transfer, status.transfer);
        break;
    }
    if (status.setText && m_status->text() != status.text) {
        m_status->SetWindowText(status.text);
    }
}

void CQuendaDlg::ApplyFocusRule(int id) {
    if (id != 0 && id != IDC_CLOSE && id != IDC_OPEN_DEST && id != IDC_ALBUM_BUTTON && id != IDC_TRANSFER) {
        return;
    }
    QWidget* target = nullptr;
    if (id == 0) {
        target = focusWidget();
        if (!target || (target == m_trackList && !m_trackList->IsListEnabled())) {
            target = m_close;
        }
    } else {
        target = Control(id);
    }
    if (!target) {
        return;
    }
    if (target->isEnabled()) {
        target->setFocus(Qt::OtherFocusReason);
    } else {
        m_close->setFocus(Qt::OtherFocusReason);
    }
}

void CQuendaDlg::ShowNotice(UINT textId, UINT captionId) {
    if (textId == IDS_COPY_DONE) {
        CAutoCloseDlg2 notice;
        m_job.RunModal([&] { return notice.DoModal(Handle()); });
    } else {
        // Above other windows: the user may be elsewhere while a job runs.
        UINT type = MB_OK | MB_TOPMOST;
        if (captionId == IDS_CAPTION_ERROR) {
            type |= MB_ICONERROR;
        } else if (captionId == IDS_CAPTION_WARNING) {
            type |= MB_ICONWARNING;
        }
        m_job.RunModal(
            [&] { return ::MessageBox(Handle(), LoadString(textId), LoadString(captionId), type); });
    }
    repaint();
}

bool CQuendaDlg::AskFillCard() {
    const int answer = m_job.RunModal([this] {
        return ::MessageBox(Handle(), LoadString(IDS_ASK_FILL_CARD), LoadString(IDS_APP_TITLE),
                            MB_YESNO | MB_TOPMOST);
    });
    return answer == IDYES;
}

bool CQuendaDlg::RunCountdown() {
    for (QWidget* control : {static_cast<QWidget*>(m_cdCombo), static_cast<QWidget*>(m_destinationCombo),
                             static_cast<QWidget*>(m_album), static_cast<QWidget*>(m_close),
                             static_cast<QWidget*>(m_openDestination), static_cast<QWidget*>(m_transfer)}) {
        control->setEnabled(false);
    }
    m_trackList->EnableList(false);
    CAutoCloseDlg countdown;
    return m_job.RunModal([&] { return countdown.DoModal(Handle()); }) == CAutoCloseDlg::kTimedOut;
}

void CQuendaDlg::RunAlbumDialog() {
    CAlbumDlg dialog(&m_job.Source());
    m_job.RunModal([&] { return dialog.DoModal(Handle()); });
}

void CQuendaDlg::ShowStopWait(bool shown) {
    if (!shown) {
        if (m_stopWait) {
            m_stopWait->Destroy();
            m_stopWait.reset();
        }
        return;
    }
    if (m_stopWait) {
        return;
    }
    // Without an owner, so the main window is not disabled under it. Its close box is the main
    // window's: while the rip will not stop, the user is asked whether to end the program.
    m_stopWait = std::make_unique<CWaitDlg>();
    m_stopWait->SetText(LoadString(IDS_CANCELLING));
    m_stopWait->SetCloseHandler([this] { ::PostMessage(Handle(), WM_CLOSE, 0, 0); });
    m_stopWait->Create(nullptr);
}

void CQuendaDlg::AskEndDuringStuckRip() {
    if (m_askingEnd || m_ended || m_job.IsEndRequested()) {
        return;
    }
    m_askingEnd = true;
    const int answer = m_job.RunModal([this] {
        return ::MessageBox(Handle(), LoadString(IDS_ASK_END_STUCK_RIP), LoadString(IDS_APP_TITLE),
                            MB_YESNO | MB_ICONQUESTION | MB_TOPMOST);
    });
    m_askingEnd = false;
    // The end-of-job handler did not run while the question was open: the rip may have stopped
    // meanwhile, and the end request then ends the window after a full clean-up.
    if (answer == IDYES && !m_ended) {
        RequestEnd();
    }
}

void CQuendaDlg::EndTrackEdit() {
    m_trackList->EndEdit(true);
}

void CQuendaDlg::RequestEnd() {
    if (m_ended) {
        return;
    }
    m_job.RequestEnd();
    // Whatever waits for the user now (a notice, the countdown, the album dialog) is closed: it
    // answers as its close box does, which starts nothing.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible() && window->isModal()) {
            window->close();
        }
    }
    ::PostMessage(Handle(), WM_APP_END_REQUEST, 0, 0);
}

/*
 * Runs the album name dialog. The name field starts from CAlbumName::ForEditing, every edit
 * re-runs UpdateDefaultButton, and OK ends the dialog only when CAlbumName::Confirm accepts the
 * name. In the choice layout, ShowChoice fills the candidate list, status line and buttons from
 * m_choice, and picking a candidate copies its album into the field. Look up again asks m_choice
 * to look again, and while it is busy a timer polls it with Read until the answer is in, then
 * refreshes the layout. The timer stops when the lookup ends or when the dialog is destroyed.
 */
#include "controller/AlbumDlg.h"

#include "platform/messages/MessageLoop.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "ui/LengthLimit.h"
#include "ui/window/DialogUnits.h"
#include "ui/window/VirtualKeys.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// RouteMessage in OnMessage matches these entries by message and by control or timer id; any other
// message goes unhandled here.
const MessageMapEntry<CAlbumDlg> CAlbumDlg::kMessageMap[] = {
    {WM_COMMAND, IDOK, &CAlbumDlg::OnOK},
    {WM_COMMAND, IDCANCEL, &CAlbumDlg::OnCancel},
    {WM_COMMAND, IDC_LOOKUP, &CAlbumDlg::OnLookUpAgain},
    {WM_COMMAND, IDC_SUBMIT, &CAlbumDlg::OnSubmit},
    {WM_TIMER, kLookupTimerId, &CAlbumDlg::OnLookupTimer},
};

CAlbumDlg::CAlbumDlg(CCDROMAcc* cd) : CAlbumDlg(cd, CDiscNameChoice(cd)) {}

// The base class picks the template from choice before it is moved into m_choice. m_showsChoice is
// read from m_choice, so it must stay declared after it.
CAlbumDlg::CAlbumDlg(CCDROMAcc* cd, CDiscNameChoice choice)
    : CDialog(choice.ShowsChoice() ? IDD_CHOICE : IDD), m_cd(cd), m_choice(std::move(choice)),
      m_showsChoice(m_choice.ShowsChoice()) {}

int CAlbumDlg::DoModal(HWND owner) {
    return CDialog::DoModal(owner, QStringLiteral("CAlbumDlg"));
}

// Each accessor returns null when the layout lacks the control or the control is another widget
// type, so callers test the result before use.
QLineEdit* CAlbumDlg::NameField() const {
    return qobject_cast<QLineEdit*>(GetDlgItem(IDC_NAME));
}

QPushButton* CAlbumDlg::OkButton() const {
    return qobject_cast<QPushButton*>(GetDlgItem(IDOK));
}

QPushButton* CAlbumDlg::CancelButton() const {
    return qobject_cast<QPushButton*>(GetDlgItem(IDCANCEL));
}

QComboBox* CAlbumDlg::CandidateList() const {
    return qobject_cast<QComboBox*>(GetDlgItem(IDC_CANDIDATES));
}

QLabel* CAlbumDlg::NamesStatus() const {
    return qobject_cast<QLabel*>(GetDlgItem(IDC_NAMES_STATUS));
}

QPushButton* CAlbumDlg::LookupButton() const {
    return qobject_cast<QPushButton*>(GetDlgItem(IDC_LOOKUP));
}

QPushButton* CAlbumDlg::SubmitButton() const {
    return qobject_cast<QPushButton*>(GetDlgItem(IDC_SUBMIT));
}

bool CAlbumDlg::OnInitDialog() {
    Window()->setWindowTitle(LoadString(IDS_ALBUM_DLG_CAPTION));
    if (auto* label = qobject_cast<QLabel*>(GetDlgItem(IDC_LABEL))) {
        label->setText(LoadString(IDS_ALBUM_DLG_LABEL));
    }
    QLineEdit* name = NameField();
    if (!name) {
        return false;
    }
    // m_shownTitle remembers what the field was given, which lets ShowChoice tell a typed name
    // from an untouched one.
    const QString title = CAlbumName::ForEditing(m_cd);
    m_shownTitle = title;
    name->setValidator(new CLengthLimit(name, kNameLimit, title.size()));
    name->setText(title);
    // Using Window() as the context drops the connection together with the window.
    QObject::connect(name, &QLineEdit::textChanged, Window(), [this] { UpdateDefaultButton(); });
    UpdateDefaultButton();
    if (m_showsChoice) {
        if (auto* label = qobject_cast<QLabel*>(GetDlgItem(IDC_CANDIDATES_LABEL))) {
            label->setText(LoadString(IDS_ALBUM_DLG_CANDIDATES));
        }
        if (QPushButton* lookup = LookupButton()) {
            lookup->setText(LoadString(IDS_ALBUM_DLG_LOOKUP));
        }
        if (QPushButton* submit = SubmitButton()) {
            submit->setText(LoadString(IDS_ALBUM_DLG_SUBMIT));
        }
        if (QComboBox* list = CandidateList()) {
            QObject::connect(list, &QComboBox::activated, Window(),
                             [this](int index) { CandidatePicked(index); });
        }
        ShowChoice();
    }
    CenterWindow();
    name->setFocus();
    name->selectAll();
    return true;
}

void CAlbumDlg::ShowChoice() {
    QComboBox* list = CandidateList();
    if (list) {
        list->clear();
        for (int i = 0; i < m_choice.Candidates().size(); ++i) {
            list->addItem(m_choice.ListText(i));
        }
        list->setCurrentIndex(m_choice.Chosen());
        list->setEnabled(!m_choice.Candidates().isEmpty());
        // The field shows the line cut short; the open list shows each line whole.
        QAbstractItemView* view = list->view();
        // The open list is at least as wide as the field, and wider when an item's text plus four
        // dialog units on each side needs more room.
        int widest = list->width();
        for (int i = 0; i < list->count(); ++i) {
            widest = qMax(widest, view->fontMetrics().horizontalAdvance(list->itemText(i)) + 2 * DluX(4));
        }
        view->setMinimumWidth(widest);
    }
    if (QLabel* status = NamesStatus()) {
        status->setText(m_choice.StatusText());
    }
    if (QPushButton* lookup = LookupButton()) {
        lookup->setEnabled(!m_choice.IsBusy());
    }
    if (QPushButton* submit = SubmitButton()) {
        submit->setVisible(m_choice.OffersSubmission());
    }
    // An answer that renamed the disc shows in the field, unless the user typed there meanwhile.
    QLineEdit* name = NameField();
    const QString title = CAlbumName::ForEditing(m_cd);
    // Example: the field was given A, and an answer renames the disc to B. A field still reading A
    // becomes B, while a typed C stays as it is. m_shownTitle becomes B either way.
    if (name && title != m_shownTitle && name->text() == m_shownTitle) {
        name->setText(title);
    }
    m_shownTitle = title;
}

void CAlbumDlg::CandidatePicked(int index) {
    QLineEdit* name = NameField();
    // An index outside the candidates leaves the field unchanged.
    if (name && index >= 0 && index < m_choice.Candidates().size()) {
        name->setText(m_choice.Candidates()[index].album);
    }
}

void CAlbumDlg::UpdateDefaultButton() {
    QLineEdit* name = NameField();
    QPushButton* ok = OkButton();
    QPushButton* cancel = CancelButton();
    if (!name || !ok || !cancel) {
        return;
    }
    const bool empty = name->text().isEmpty();
    // Only a change of state acts here: an empty name while OK is enabled, or a name while OK is
    // greyed. Repeated calls with the same emptiness do nothing.
    if (empty && ok->isEnabled()) {
        ok->setDefault(false);
        ok->setEnabled(false);
        cancel->setDefault(true);
    } else if (!empty && !ok->isEnabled()) {
        ok->setDefault(true);
        ok->setEnabled(true);
        cancel->setDefault(false);
    }
}

bool CAlbumDlg::PreTranslateKey(UINT vk) {
    if (vk == VK_RETURN) {
        QWidget* focus = Window() ? Window()->focusWidget() : nullptr;
        // Enter presses the focused button itself: OK, look up and submit only when they are
        // enabled, Cancel always.
        if (focus && focus == OkButton() && focus->isEnabled()) {
            Send(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return true;
        }
        if (focus && focus == CancelButton()) {
            Send(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return true;
        }
        for (QPushButton* button : {LookupButton(), SubmitButton()}) {
            if (focus && focus == button && focus->isEnabled()) {
                Send(WM_COMMAND, MAKEWPARAM(button == LookupButton() ? IDC_LOOKUP : IDC_SUBMIT, BN_CLICKED),
                     0);
                return true;
            }
        }
        return false; // the default button answers
    }
    // F1 is reported as handled; other keys are not.
    return vk == VK_F1; // no help here
}

bool CAlbumDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    return RouteMessage(this, kMessageMap, message, wParam, lParam, result);
}

LRESULT CAlbumDlg::OnOK(WPARAM, LPARAM) {
    const QLineEdit* name = NameField();
    if (!name) {
        return 0;
    }
    const QComboBox* list = CandidateList();
    // The list's selection goes to Confirm only in the choice layout with a list present;
    // otherwise only the typed name is passed.
    const bool confirmed = m_showsChoice && list
                               ? CAlbumName::Confirm(m_cd, name->text(), m_choice, list->currentIndex())
                               : CAlbumName::Confirm(m_cd, name->text());
    if (!confirmed) {
        return 0; // an empty name is never confirmed
    }
    EndDialog(IDOK);
    return 0;
}

LRESULT CAlbumDlg::OnCancel(WPARAM, LPARAM) {
    EndDialog(IDCANCEL);
    return 0;
}

LRESULT CAlbumDlg::OnLookUpAgain(WPARAM, LPARAM) {
    if (!m_showsChoice) {
        return 0;
    }
    m_choice.LookUpAgain();
    ShowChoice();
    // A timer starts only while the lookup is busy and none is running yet. The window it was set
    // on is kept for KillTimer, and without a window no timer starts.
    if (m_choice.IsBusy() && !m_timerWindow) {
        if (HWND hwnd = GetSafeHwnd()) {
            m_timerWindow = hwnd;
            ::SetTimer(hwnd, kLookupTimerId, kLookupPollMs, nullptr);
        }
    }
    return 0;
}

LRESULT CAlbumDlg::OnSubmit(WPARAM, LPARAM) {
    if (m_showsChoice) {
        m_choice.OpenSubmissionPage();
    }
    return 0;
}

LRESULT CAlbumDlg::OnLookupTimer(WPARAM, LPARAM) {
    // While the lookup is still busy nothing shown changes. Once it is done, the timer stops
    // before the layout is refreshed.
    m_choice.Read();
    if (!m_choice.IsBusy()) {
        StopLookupTimer();
        ShowChoice();
    }
    return 0;
}

void CAlbumDlg::StopLookupTimer() {
    // Clearing the window makes a second call do nothing, for example from OnDestroy after the
    // lookup has ended.
    if (m_timerWindow) {
        ::KillTimer(m_timerWindow, kLookupTimerId);
        m_timerWindow = nullptr;
    }
}

void CAlbumDlg::OnDestroy() {
    StopLookupTimer();
}

/*
 * Serves both drive sides their drive list's picks and one progress window. Each selection read
 * goes through the picker reference, so once the main window's list is gone it yields -1 or an
 * empty text. The picker makes the progress window on first open; later opens reuse and show it
 * again until CloseProgress, also run by the destructor, destroys it.
 */
#include "drive/BasicDrive.h"

#include "resources/StringIds.h"
#include "resources/StringTable.h"

CBasicDrive::CBasicDrive(QString name) : m_name(std::move(name)) {}

CBasicDrive::~CBasicDrive() {
    CloseProgress();
}

IDrivePicker* CBasicDrive::ComboBox() const {
    return m_comboBox.get();
}

void CBasicDrive::SetComboBox(IDrivePicker* comboBox) {
    m_comboBox = comboBox;
}

int CBasicDrive::GetSelection() const {
    return m_comboBox ? m_comboBox->GetCurSel() : -1;
}

QString CBasicDrive::GetSelectionText() const {
    return m_comboBox ? m_comboBox->WindowText() : QString();
}

QString CBasicDrive::GetDriveRoot() const {
    return DriveRootOf(GetSelectionText());
}

QString CBasicDrive::DriveRootOf(const QString& label) {
    const qsizetype n = label.size();
    // At least "(X:)" must be there: for "Music (E:)" n is 10, index 6 is '(' and index 7 gives
    // "E:"; a lowercase letter is refused.
    if (n < 4 || !label.endsWith(QLatin1String(":)")) || label.at(n - 4) != QLatin1Char('(')) {
        return QString();
    }
    const QChar letter = label.at(n - 3);
    if (letter < QLatin1Char('A') || letter > QLatin1Char('Z')) {
        return QString();
    }
    return QString(letter) + QLatin1Char(':');
}

bool CBasicDrive::OpenProgress(bool disableButton) {
    if (!m_progress) {
        // The main window owns it: the window the drive list sits in.
        if (!m_comboBox) {
            return false;
        }
        m_progress = m_comboBox->CreateProgress();
        if (!m_progress) {
            return false;
        }
    }
    m_progress->SetCaption(LoadString(IDS_APP_TITLE));
    m_progress->Show();
    if (disableButton) {
        m_progress->DisableCancel();
    }
    m_progressShown = true;
    return true;
}

void CBasicDrive::SetProgressPos(int position) {
    if (m_progress) {
        m_progress->SetPos(position);
    }
}

void CBasicDrive::CloseProgress() {
    // Cleared before the null check, so IsProgressShown turns false even when no window was ever
    // made.
    m_progressShown = false;
    if (!m_progress) {
        return;
    }
    // The window's own destruction repaints its owner at once; what it covered is drawn again.
    m_progress->Destroy();
    m_progress.reset();
}

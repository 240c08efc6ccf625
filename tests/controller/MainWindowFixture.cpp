/*
 * Creates, shows and initialises the main window for a test, then runs its destroy handler before
 * freeing it.
 */
#include "tests/controller/MainWindowFixture.h"

bool CMainWindowFixture::StartWindow() {
    m_dlg = std::make_unique<CQuendaDlg>();
    m_dlg->show();
    return m_dlg->OnInitDialog();
}

void CMainWindowFixture::DestroyWindow() {
    // Does nothing when no window was started or it was already destroyed.
    if (m_dlg) {
        m_dlg->OnDestroy();
        m_dlg.reset();
    }
}

/*
 * Creates the fixture's job window and runs its init; teardown calls OnDestroy only when a window
 * exists.
 */
#include "tests/job/JobFixture.h"

bool CJobFixture::StartWindow() {
    m_dlg = std::make_unique<CJobWindow>();
    return m_dlg->OnInitDialog();
}

void CJobFixture::DestroyWindow() {
    if (m_dlg) {
        m_dlg->OnDestroy();
        m_dlg.reset();
    }
}

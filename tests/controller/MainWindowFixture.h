#pragma once
// The whole program's main window on the job's machine (see MachineFixture.h).

#include "controller/QuendaDlg.h"
#include "tests/support/job/MachineFixture.h"

class CMainWindowFixture : public CMachineFixture {
protected:
    bool StartWindow() override;
    void DestroyWindow() override;
    CSyncJob* WindowJob() override { return m_dlg ? &m_dlg->Job() : nullptr; }
    HWND WindowHandle() override { return m_dlg->Handle(); }
    void RequestWindowEnd() override { m_dlg->RequestEnd(); }

    std::unique_ptr<CQuendaDlg> m_dlg;
};

#pragma once
// The job on its machine (see MachineFixture.h), in a window without widgets.

#include "tests/job/JobWindow.h"
#include "tests/support/job/MachineFixture.h"

class CJobFixture : public CMachineFixture {
protected:
    bool StartWindow() override;
    void DestroyWindow() override;
    CSyncJob* WindowJob() override { return m_dlg ? &m_dlg->Job() : nullptr; }
    HWND WindowHandle() override { return m_dlg->Handle(); }
    void RequestWindowEnd() override { m_dlg->RequestEnd(); }

    std::unique_ptr<CJobWindow> m_dlg;
};

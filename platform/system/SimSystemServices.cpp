/*
 * Scripted system services: a version record set in the constructor, mutexes counted per name in
 * maps of open handles or, after SetLockFolder, handed to lock files, and ShellOpen calls recorded
 * instead of performed. forcedMutexError steers CreateMutex toward a chosen failure. CloseHandle
 * tries its own handle map first and falls back to the lock files.
 */
#include "platform/system/SimSystemServices.h"

#include "platform/win/LastError.h"

CSimSystemServices::CSimSystemServices() {
    version.dwMajorVersion = 5;
    version.dwMinorVersion = 1;
    version.dwBuildNumber = 2600;
    version.dwPlatformId = VER_PLATFORM_WIN32_NT;
    version.szCSDVersion = QStringLiteral("Service Pack 3");
    version.wServicePackMajor = 3;
    version.wProductType = VER_NT_WORKSTATION;
}

BOOL CSimSystemServices::GetVersionEx(OSVERSIONINFOEX* info) {
    const DWORD size = info->dwOSVersionInfoSize;
    *info = version;
    info->dwOSVersionInfoSize = size;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

HANDLE CSimSystemServices::CreateMutex(const QString& name) {
    // A forced access denial wins even when a lock folder is set, and it returns no handle.
    if (forcedMutexError == static_cast<DWORD>(ERROR_ACCESS_DENIED)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // Any other forced error skips the lock files, so ERROR_ALREADY_EXISTS can still be scripted
    // with a lock folder set.
    if (m_lockFiles && forcedMutexError == 0) {
        return m_lockFiles->CreateMutex(name);
    }
    // A second CreateMutex of a name still open reports ERROR_ALREADY_EXISTS, yet returns a handle
    // and adds to the count.
    const bool exists = forcedMutexError == static_cast<DWORD>(ERROR_ALREADY_EXISTS) || m_mutexes[name] > 0;
    ++m_mutexes[name];
    // Handles step by 4 from 0x100, so the first handle is 0x104 and never null.
    m_nextHandle += 4;
    m_handles[m_nextHandle] = name;
    SetLastError(exists ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return reinterpret_cast<HANDLE>(m_nextHandle);
}

BOOL CSimSystemServices::CloseHandle(HANDLE handle) {
    auto it = m_handles.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == m_handles.end() && m_lockFiles) {
        return m_lockFiles->CloseHandle(handle);
    }
    if (it == m_handles.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // When the last handle of a name closes, the name is erased, so IsMutexHeld turns false.
    if (--m_mutexes[it->second] <= 0) {
        m_mutexes.erase(it->second);
    }
    m_handles.erase(it);
    return TRUE;
}

bool CSimSystemServices::IsMutexHeld(const QString& name) const {
    auto it = m_mutexes.find(name);
    return it != m_mutexes.end() && it->second > 0;
}

void CSimSystemServices::SetLockFolder(const QString& dir) {
    m_lockFiles = std::make_unique<CLockFileMutexes>(dir);
    // The lock files call back through bringForward as it stands at that moment, so a handler set
    // later still takes effect.
    m_lockFiles->SetBringForwardHandler([this] {
        if (bringForward) {
            bringForward();
        }
    });
}

BOOL CSimSystemServices::BringMutexOwnerForward(const QString& name) {
    if (m_lockFiles) {
        return m_lockFiles->BringOwnerForward(name, 3000);
    }
    // Without a lock folder the request is only counted, and FALSE reports that no owner answered.
    ++bringForwardRequests;
    return FALSE;
}

void CSimSystemServices::SetBringForwardHandler(std::function<void()> handler) {
    bringForward = std::move(handler);
}

std::intptr_t CSimSystemServices::ShellOpen(const QString& winPath) {
    (IsWebAddress(winPath) ? openedPages : openedFolders) << winPath;
    // Every call reports success with 42, which is above 32.
    return 42;
}

void CSimSystemServices::SetWaitCursor(bool wait) {
    // Begin and End move the depth in opposite directions, so balanced nested calls bring it back
    // to 0.
    waitCursorDepth += wait ? 1 : -1;
}

/*
 * Free functions shaped like Windows calls that forward to the current platform's ISystemServices.
 * When there is none, each fails with a Windows-style result or does nothing.
 */
#include "platform/system/SystemServices.h"

#include "platform/Platform.h"
#include "platform/win/LastError.h"

namespace {
ISystemServices* System() {
    return CPlatform::Current().system;
}
} // namespace

BOOL GetVersionEx(OSVERSIONINFOEX* info) {
    // A null record is refused with ERROR_INVALID_PARAMETER, just as a missing service is.
    if (!info || !System()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return System()->GetVersionEx(info);
}

// The security and initial-owner arguments are ignored.
HANDLE CreateMutex(void*, BOOL, const QString& name) {
    if (!System()) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return nullptr;
    }
    return System()->CreateMutex(name);
}

BOOL CloseHandle(HANDLE handle) {
    // A null handle gives FALSE without touching the last error.
    return System() && handle ? System()->CloseHandle(handle) : FALSE;
}

BOOL BringMutexOwnerForward(const QString& name) {
    return System() ? System()->BringMutexOwnerForward(name) : FALSE;
}

void SetBringForwardHandler(std::function<void()> handler) {
    if (System()) {
        System()->SetBringForwardHandler(std::move(handler));
    }
}

bool IsWebAddress(const QString& target) {
    return target.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) ||
           target.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
}

std::intptr_t ShellExecute(HWND, const QString& verb, const QString& file, const QString&, const QString&,
                           int) {
    // The program only ever opens folders and web pages; any other verb is refused like an unknown
    // association.
    if (!System() || (verb != QStringLiteral("open") && !verb.isEmpty())) {
        // A missing system also gives this result.
        return 31; // SE_ERR_NOASSOC
    }
    return System()->ShellOpen(file);
}

void BeginWaitCursor() {
    if (System()) {
        System()->SetWaitCursor(true);
    }
}

// Pairs with BeginWaitCursor, one call for each.
void EndWaitCursor() {
    if (System()) {
        System()->SetWaitCursor(false);
    }
}

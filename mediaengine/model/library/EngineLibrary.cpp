/*
 * Opens the library database for the engine and deletes files that were removed from it, but only
 * later. DeleteFileLater records a path together with the identity of the file standing there now,
 * and schedules RunDeletions on the engine's loop through a weak reference to this object.
 * RunDeletions deletes a file only if the same file still stands at the path, the library has not
 * taken its URL back, and no descriptor of this process has it open. Files still open stay pending
 * for a later pass, and Shutdown runs one more pass.
 */
#include "mediaengine/model/library/EngineLibrary.h"

#include "mediaengine/Logging.h"
#include "mediaengine/core/RunLater.h"
#include "mediaengine/model/library/Library.h"
#include "platform/files/Volumes.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// True while some descriptor of this process refers to the file: a reader is still at it.
bool IsOpenHere(const QString& hostPath) {
    // canonicalFilePath resolves symlinks so the result can match the targets of the /proc links.
    // It is empty when nothing exists at the path, and then nothing here can hold the file open.
    const QString target = QFileInfo(hostPath).canonicalFilePath();
    if (target.isEmpty()) {
        return false;
    }
    // Each entry of /proc/self/fd is a symbolic link to the file that one descriptor of this
    // process holds.
    QDirIterator fds(QStringLiteral("/proc/self/fd"), QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    while (fds.hasNext()) {
        fds.next();
        if (QFileInfo(fds.filePath()).symLinkTarget() == target) {
            return true;
        }
    }
    return false;
}

} // namespace

bool CEngineLibrary::Open(const QString& file) {
    // The new library is opened before it replaces m_library, so a failed open keeps the previous
    // library and leaves the reason in m_error.
    auto library = std::make_shared<CLibrary>();
    if (!library->Open(file, &m_error)) {
        qCWarning(lcMediaEngine).noquote() << "media engine:" << m_error;
        return false;
    }
    m_library = library;
    m_error.clear();
    return true;
}

void CEngineLibrary::Shutdown() {
    RunDeletions();
}

std::optional<FileIdentity> FileIdentity::Of(const QString& hostPath) {
    // lstat does not follow links, so a symlink at the path gives no identity and is never
    // deleted. The time is kept in nanoseconds, for example 12 s and 5 ns give 12000000005, so a
    // rewrite of the same size still counts as another file.
    struct stat st {};
    if (::lstat(QFile::encodeName(hostPath).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
                        qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

void CEngineLibrary::DeleteFileLater(const QString& hostPath) {
    const std::optional<FileIdentity> identity = FileIdentity::Of(hostPath);
    if (!identity) {
        return; // nothing there to delete
    }
    // A second removal of the same path stands for the file there now.
    m_pendingDeletes.removeIf([&](const PendingDelete& pending) { return pending.path == hostPath; });
    m_pendingDeletes.append({hostPath, *identity});
    // The deletion never runs inside this call; it waits for a later turn of the engine's loop.
    RunLater(m_context.loop, weak_from_this(), [](CEngineLibrary& self) { self.RunDeletions(); });
}

void CEngineLibrary::RunDeletions() {
    QList<PendingDelete> waiting;
    for (const PendingDelete& pending : std::as_const(m_pendingDeletes)) {
        const QString& path = pending.path;
        // A missing file gives nullopt, which differs from every stored identity, so its entry is
        // dropped without any deletion.
        if (FileIdentity::Of(path) != pending.identity) {
            continue; // gone, or another file stands there now
        }
        QString url;
        if (m_library && FromHostPath(path, &url) == ERROR_SUCCESS && m_library->FindByUrl(url)) {
            continue; // the library took the file back in the meantime
        }
        // Only files that are still open stay pending. A file that fails to be removed is logged
        // and dropped, not retried.
        if (IsOpenHere(path)) {
            waiting.append(pending);
            continue;
        }
        if (!QFile::remove(path)) {
            qCWarning(lcMediaEngine).noquote() << "media engine: cannot delete" << path;
        }
    }
    // The list is replaced as a whole by the entries that are still waiting.
    m_pendingDeletes = waiting;
}

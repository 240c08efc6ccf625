/*
 * Windows-style volume calls answered from the current platform's volume table: the drive mask,
 * drive type, volume information, free space, and conversion between Windows and host paths. Each
 * call fetches CVolumes from CPlatform::Current(), checks the root text with RootLetter where a
 * bare root is expected, and reports a failure through SetLastError together with a FALSE, zero or
 * error-code result. GetDiskFreeSpace wraps its disk query in a CSpaceFaults::CQuery so that an
 * installed fault set can hold it. GetDiskFreeSpaceEx resolves a full path instead and is not
 * wrapped.
 */
#include "platform/files/VolumeCalls.h"

#include "platform/Platform.h"
#include "platform/files/SpaceFaults.h"
#include "platform/files/Volumes.h"
#include "platform/win/LastError.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace {

CVolumes* Current() {
    return CPlatform::Current().volumes;
}

// "E:", "E:\" or "E:/" and nothing more.
std::optional<QChar> RootLetter(const QString& root) {
    // Only two or three characters pass, with ':' second: "e:/" passes, while "E:\x" fails on
    // length.
    if (root.size() < 2 || root.size() > 3 || root.at(1) != QLatin1Char(':'))
        return std::nullopt;
    if (root.size() == 3 && root.at(2) != QLatin1Char('\\') && root.at(2) != QLatin1Char('/'))
        return std::nullopt;
    // The letter is upper-cased, so "e:" yields 'E'; a root such as "1:" is refused here.
    const QChar letter = root.at(0).toUpper();
    if (letter < QLatin1Char('A') || letter > QLatin1Char('Z'))
        return std::nullopt;
    return letter;
}

// Sets the last error and returns FALSE, so a call can fail with a single `return Fail(code);`.
BOOL Fail(LONG error) {
    SetLastError(DWORD(error));
    return FALSE;
}

} // namespace

DWORD GetLogicalDrives() {
    CVolumes* volumes = Current();
    if (!volumes) {
        SetLastError(ERROR_NOT_READY);
        return 0;
    }
    DWORD mask = 0;
    for (const CVolumes::Drive& drive : volumes->Drives())
        mask |= DWORD(1) << (drive.letter.unicode() - 'A');
    // Clearing the error lets a caller tell an empty table (0 with ERROR_SUCCESS) from no table (0
    // with ERROR_NOT_READY).
    SetLastError(ERROR_SUCCESS);
    return mask;
}

UINT GetDriveType(const QString& root) {
    CVolumes* volumes = Current();
    const std::optional<QChar> letter = RootLetter(root);
    if (!volumes || !letter)
        return DRIVE_NO_ROOT_DIR;
    const std::optional<CVolumes::Drive> drive = volumes->DriveOf(*letter);
    // An unknown letter gives the same answer as a malformed root.
    return drive ? drive->type : DRIVE_NO_ROOT_DIR;
}

BOOL GetVolumeInformation(const QString& root, QString* label, DWORD* serial, DWORD* maxComponentLength,
                          DWORD* fileSystemFlags, QString* fileSystemName) {
    CVolumes* volumes = Current();
    const std::optional<QChar> letter = RootLetter(root);
    if (!volumes || !letter)
        return Fail(ERROR_INVALID_NAME);
    const std::optional<CVolumes::Drive> drive = volumes->DriveOf(*letter);
    if (!drive)
        return Fail(ERROR_PATH_NOT_FOUND);
    // A letter the table knows but marks absent gives ERROR_NOT_READY, which is distinct from
    // ERROR_PATH_NOT_FOUND for an unknown letter.
    if (!drive->present)
        return Fail(ERROR_NOT_READY);
    if (label)
        *label = drive->label;
    if (serial)
        *serial = drive->serial;
    // Fixed at 255 for every drive, whatever its file system.
    if (maxComponentLength)
        *maxComponentLength = 255;
    if (fileSystemFlags) {
        *fileSystemFlags = FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK;
        // CD-ROM drives and drives flagged read-only both report FILE_READ_ONLY_VOLUME.
        if (drive->type == DRIVE_CDROM || drive->readOnly)
            *fileSystemFlags |= FILE_READ_ONLY_VOLUME;
    }
    if (fileSystemName)
        *fileSystemName = drive->fileSystem;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL GetDiskFreeSpace(const QString& root, DWORD* sectorsPerCluster, DWORD* bytesPerSector,
                      DWORD* freeClusters, DWORD* totalClusters) {
    CVolumes* volumes = Current();
    const std::optional<QChar> letter = RootLetter(root);
    if (!volumes || !letter)
        return Fail(ERROR_INVALID_NAME);
    quint64 freeBytes = 0;
    quint64 totalBytes = 0;
    LONG error = ERROR_SUCCESS;
    {
        // Any hang happens in this constructor, before DiskSpace runs; the block ends right after,
        // so the user count drops as soon as the answer is in.
        const CSpaceFaults::CQuery fault(*letter);
        error = volumes->DiskSpace(*letter, &freeBytes, &totalBytes);
    }
    if (error != ERROR_SUCCESS)
        return Fail(error == ERROR_INVALID_DRIVE ? ERROR_PATH_NOT_FOUND : error);
    // Cluster counts are 32-bit: a volume beyond 16 TiB reports 16 TiB.
    const auto clusters = [](quint64 bytes) {
        // Division rounds down, so a partial cluster of free or total space is not counted.
        return DWORD(std::min<quint64>(bytes / CVolumes::kClusterBytes, 0xFFFFFFFFu));
    };
    if (sectorsPerCluster)
        *sectorsPerCluster = CVolumes::kSectorsPerCluster;
    if (bytesPerSector)
        *bytesPerSector = CVolumes::kBytesPerSector;
    if (freeClusters)
        *freeClusters = clusters(freeBytes);
    if (totalClusters)
        *totalClusters = clusters(totalBytes);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL GetDiskFreeSpaceEx(const QString& path, ULONGLONG* freeBytesAvailable, ULONGLONG* totalBytes,
                        ULONGLONG* totalFreeBytes) {
    CVolumes* volumes = Current();
    if (!volumes)
        return Fail(ERROR_NOT_READY);
    CVolumes::Resolved resolved;
    if (const LONG error = volumes->Resolve(path, &resolved); error != ERROR_SUCCESS)
        return Fail(error);
    // The path must resolve to an existing host folder; a path naming a file fails as not found.
    if (!QFileInfo(resolved.host).isDir())
        return Fail(ERROR_PATH_NOT_FOUND);
    quint64 freeBytes = 0;
    quint64 total = 0;
    // Space is looked up by the drive letter of the resolved path, not from the caller's text.
    if (const LONG error = volumes->DiskSpace(resolved.path.Letter(), &freeBytes, &total);
        error != ERROR_SUCCESS)
        return Fail(error);
    if (freeBytesAvailable)
        *freeBytesAvailable = freeBytes;
    if (totalBytes)
        *totalBytes = total;
    // Free space available to the caller and total free space are the same figure here.
    if (totalFreeBytes)
        *totalFreeBytes = freeBytes;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

LONG ToHostPath(const QString& winPath, QString* hostPath) {
    CVolumes* volumes = Current();
    // With no volume table, each direction fails with its own code: ERROR_INVALID_DRIVE here,
    // ERROR_PATH_NOT_FOUND in FromHostPath.
    const LONG error = volumes ? volumes->ToHostPath(winPath, hostPath) : ERROR_INVALID_DRIVE;
    // The last error is set on success as well, to ERROR_SUCCESS.
    SetLastError(DWORD(error));
    return error;
}

LONG FromHostPath(const QString& hostPath, QString* winPath) {
    CVolumes* volumes = Current();
    const LONG error = volumes ? volumes->FromHostPath(hostPath, winPath) : ERROR_PATH_NOT_FOUND;
    SetLastError(DWORD(error));
    return error;
}

QString HostPathOf(const QString& winPath) {
    QString host;
    // Any failure gives an empty string; only the last error set by ToHostPath still tells which
    // failure it was.
    if (ToHostPath(winPath, &host) != ERROR_SUCCESS)
        return QString();
    return host;
}

/*
 * Parses a mounts file in the /proc/self/mounts layout into device, mount point and file system
 * type. OpticalMountOf finds the iso9660 or udf mount of a device. LabelOf names a mount by the
 * udev by-label link that resolves to its device, or else by its mount point's folder name.
 */
#include "mediaengine/core/drives/MountTable.h"

#include "platform/files/MountNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString Canonical(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

} // namespace

QList<CMountTable::Mount> CMountTable::Read(const QString& mountsFile) {
    QList<Mount> mounts;
    QFile file(mountsFile);
    // An unreadable file gives an empty list, so callers see no mounts.
    if (!file.open(QIODevice::ReadOnly)) {
        return mounts;
    }
    // /proc files report size 0: read line by line until the end.
    while (!file.atEnd()) {
        // simplified() trims the newline and collapses runs of whitespace, so splitting on single
        // spaces yields the fields; lines with fewer than three fields are skipped.
        const QList<QByteArray> fields = file.readLine().simplified().split(' ');
        if (fields.size() >= 3) {
            mounts.append({CMountNames::FromMountField(fields[0]), CMountNames::FromMountField(fields[1]),
                           QString::fromUtf8(fields[2])});
        }
    }
    return mounts;
}

std::optional<CMountTable::Mount> CMountTable::OpticalMountOf(const QList<Mount>& mounts,
                                                              const QString& device) {
    if (device.isEmpty()) {
        return std::nullopt;
    }
    const QString wanted = Canonical(device);
    for (const Mount& mount : mounts) {
        if (mount.type != QLatin1String("iso9660") && mount.type != QLatin1String("udf")) {
            continue;
        }
        // Tries an exact match first, then canonical paths, so a mount listed under a symlink
        // still matches the device it resolves to.
        if (mount.device == device || Canonical(mount.device) == wanted) {
            return mount;
        }
    }
    return std::nullopt;
}

QString CMountTable::LabelOf(const QString& byLabelDir, const Mount& mount) {
    const QString device = Canonical(mount.device);
    const QFileInfoList links =
        QDir(byLabelDir).entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& link : links) {
        if (Canonical(link.filePath()) == device) {
            return CMountNames::FromLabelLink(link.fileName());
        }
    }
    // With no matching link, a mount at /media/disc/MY_DISC is named MY_DISC.
    return QFileInfo(mount.point).fileName();
}

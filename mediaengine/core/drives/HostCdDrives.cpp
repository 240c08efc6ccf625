/*
 * Finds CD drive device nodes (libcdio's list unless Sources supplies one) and adds to the volume
 * table those it does not list yet. Each added drive gets the label and mount point of any iso9660
 * or udf mount of its device. Table drives and candidates are both compared by canonical path, so
 * two links to one drive count once. A drive that gets no letter is skipped, and SetPresent marks
 * the others present only when mounted.
 */
#include "mediaengine/core/drives/HostCdDrives.h"

#include "mediaengine/core/drives/MountTable.h"
#include "platform/files/Volumes.h"

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <cdio/cdio.h>
}

namespace {

QString RealPath(const QString& device) {
    const QString canonical = QFileInfo(device).canonicalFilePath();
    // A path that does not resolve, such as a missing node, is kept as given rather than dropped.
    return canonical.isEmpty() ? device : canonical;
}

} // namespace

QStringList CHostCdDrives::LibcdioDevices() {
    QStringList devices;
    // A null list means libcdio found no devices.
    char** list = cdio_get_devices(DRIVER_DEVICE);
    if (!list) {
        return devices;
    }
    for (char** entry = list; *entry; ++entry) {
        const QString device = RealPath(QFile::decodeName(*entry));
        if (!devices.contains(device)) {
            devices.append(device);
        }
    }
    // The list belongs to libcdio and is freed with libcdio's own call once its entries are
    // copied.
    cdio_free_device_list(list);
    return devices;
}

QList<QChar> CHostCdDrives::AddTo(CVolumes& volumes) {
    return AddTo(volumes, Sources{});
}

QList<QChar> CHostCdDrives::AddTo(CVolumes& volumes, const Sources& sources) {
    QList<QChar> letters;
    const QStringList devices = sources.devices ? sources.devices() : LibcdioDevices();
    if (devices.isEmpty()) {
        return letters;
    }
    QStringList listed;
    for (const CVolumes::Drive& drive : volumes.Drives()) {
        if (drive.type == DRIVE_CDROM && !drive.device.isEmpty()) {
            listed.append(RealPath(drive.device));
        }
    }
    const QList<CMountTable::Mount> mounts = CMountTable::Read(sources.mounts);
    for (const QString& given : devices) {
        const QString device = RealPath(given);
        // Each device joins listed as soon as it is added, so a duplicate later in the list is
        // skipped.
        if (device.isEmpty() || listed.contains(device)) {
            continue;
        }
        listed.append(device);
        const std::optional<CMountTable::Mount> mount = CMountTable::OpticalMountOf(mounts, device);
        const QString label = mount ? CMountTable::LabelOf(sources.byLabel, *mount) : QString();
        const QChar letter = volumes.AddCdDrive(device, label, mount ? mount->point : QString());
        if (letter.isNull()) {
            continue;
        }
        // Whether a disc is in an unmounted drive is for the drive monitor to find out: asking here
        // could wait on a drive that is spinning up.
        volumes.SetPresent(letter, mount.has_value());
        letters.append(letter);
    }
    return letters;
}

/*
 * Loads and stores the device ini as a list of DeviceRecord, and answers lookups on that in-memory
 * list. Reload compares the raw bytes with those last seen and rebuilds the list only when they
 * differ. Save writes every record back and then takes the bytes now on disk as seen, so the next
 * Reload does not treat the engine's own write as an outside change. Find and FreePartnership
 * never touch the file. Changes made through a pointer from Find last only until the next Save or
 * Reload.
 */
#include "mediaengine/model/devices/DeviceList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <algorithm>

namespace {

// Takes the trailing digits of a group name, so "device12" gives 12 and sorts after "device2". A
// name with no trailing digits, such as "device", gives 0.
int GroupNumber(const QString& group) {
    static const QRegularExpression digits(QStringLiteral("(\\d+)$"));
    const QRegularExpressionMatch match = digits.match(group);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// Accepts "true", "yes" (in any case) and "1" after trimming. Any other text, such as "on", is
// false.
bool Truth(const QVariant& value) {
    const QString text = value.toString().trimmed();
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1") ||
           text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

// A file that cannot be opened reads as empty, the same as a missing one, so Reload turns either
// into an empty device list.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

bool CDeviceList::Reload() {
    const QByteArray content = QFileInfo::exists(m_file) ? ReadAll(m_file) : QByteArray();
    // The first call always reloads because m_read is still false. A missing file on that first
    // call therefore returns true with no devices.
    if (m_read && content == m_seen) {
        return false;
    }
    m_read = true;
    m_seen = content;
    m_devices.clear();
    // Any earlier list was already cleared above, so an emptied file is reported as a change with
    // zero devices.
    if (content.isEmpty()) {
        return true;
    }
    // QSettings parses the file from its path again rather than from the bytes just read.
    QSettings ini(m_file, QSettings::IniFormat);
    QStringList groups = ini.childGroups();
    // A stable sort keeps groups with the same number, or with no number (0), in the order
    // childGroups gave them.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const QString& a, const QString& b) { return GroupNumber(a) < GroupNumber(b); });
    for (const QString& group : groups) {
        // Groups that do not start with "device", such as "[General]", are skipped and never reach
        // the list.
        if (!group.startsWith(QLatin1String("device"), Qt::CaseInsensitive)) {
            continue;
        }
        ini.beginGroup(group);
        DeviceRecord device;
        device.group = group;
        device.friendlyName = ini.value(QStringLiteral("friendlyName")).toString();
        device.deviceName = ini.value(QStringLiteral("deviceName")).toString();
        device.deviceId = ini.value(QStringLiteral("deviceId")).toString();
        device.serial = ini.value(QStringLiteral("serial")).toString();
        device.partnership = ini.value(QStringLiteral("partnership"), 0).toInt();
        device.connected = Truth(ini.value(QStringLiteral("connected"), QStringLiteral("false")));
        device.status = ini.value(QStringLiteral("status"), 0).toInt();
        device.syncState = ini.value(QStringLiteral("syncState"), 0).toInt();
        bool ok = false;
        // A missing or non-numeric space value becomes -1. SyncDevice then asks the device's drive
        // for the figure instead.
        const qint64 free = ini.value(QStringLiteral("freeSpace")).toLongLong(&ok);
        device.freeSpace = ok ? free : -1;
        const qint64 total = ini.value(QStringLiteral("totalSpace")).toLongLong(&ok);
        device.totalSpace = ok ? total : -1;
        const QString drive = ini.value(QStringLiteral("drive")).toString().trimmed();
        // Only the first character is kept and upper-cased, so "f:" gives 'F'.
        device.drive = drive.isEmpty() ? QChar() : drive.at(0).toUpper();
        ini.endGroup();
        // The group name stands in for a missing id, so Find and the device events still have a
        // key. If two records share an id, Find returns the first one.
        if (device.deviceId.isEmpty()) {
            device.deviceId = group; // every device needs an identity
        }
        m_devices.append(device);
    }
    return true;
}

bool CDeviceList::Save() {
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    {
        QSettings ini(m_file, QSettings::IniFormat);
        for (const DeviceRecord& device : m_devices) {
            ini.beginGroup(device.group);
            ini.setValue(QStringLiteral("friendlyName"), device.friendlyName);
            ini.setValue(QStringLiteral("deviceName"), device.deviceName);
            ini.setValue(QStringLiteral("deviceId"), device.deviceId);
            ini.setValue(QStringLiteral("serial"), device.serial);
            ini.setValue(QStringLiteral("partnership"), qlonglong(device.partnership));
            ini.setValue(QStringLiteral("connected"),
                         device.connected ? QStringLiteral("true") : QStringLiteral("false"));
            ini.setValue(QStringLiteral("status"), qlonglong(device.status));
            ini.setValue(QStringLiteral("syncState"), qlonglong(device.syncState));
            // A space of -1 and a null drive are not written, so a record that was read without
            // them is saved without them.
            if (device.freeSpace >= 0) {
                ini.setValue(QStringLiteral("freeSpace"), device.freeSpace);
            }
            if (device.totalSpace >= 0) {
                ini.setValue(QStringLiteral("totalSpace"), device.totalSpace);
            }
            if (!device.drive.isNull()) {
                ini.setValue(QStringLiteral("drive"), QString(device.drive));
            }
            ini.endGroup();
        }
        ini.sync();
        // On a write error m_seen keeps its old bytes, so a later Reload will read the file again.
        if (ini.status() != QSettings::NoError) {
            return false;
        }
    }
    m_seen = ReadAll(m_file);
    return true;
}

DeviceRecord* CDeviceList::Find(const QString& deviceId) {
    for (DeviceRecord& device : m_devices) {
        if (device.deviceId == deviceId) {
            return &device;
        }
    }
    return nullptr;
}

// Scans indexes 1 to 16 and returns the first one no device holds. Devices holding 1 and 3 give 2.
long CDeviceList::FreePartnership() const {
    for (long index = 1; index <= 16; ++index) {
        const bool taken = std::any_of(m_devices.begin(), m_devices.end(),
                                       [index](const DeviceRecord& d) { return d.partnership == index; });
        if (!taken) {
            return index;
        }
    }
    return 0;
}

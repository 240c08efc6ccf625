// The destination list: player devices and removable drives with a card, the combo box that shows
// them, and which of them is preferred or present.
#include "destination/DAPAcc.h"

#include "destination/PlayerInfoFile.h"
#include "platform/files/Volumes.h"

namespace {

// To be listed, a player device's name must contain this text.
const QString kPlayerDeviceName = QStringLiteral("Korvel Audio");
// MatchDrive reads the info file only for devices whose name contains this text.
const QString kCardDeviceName = QStringLiteral("Digital Audio");
// Friendly names are shortened for the list. " - Internal Storage" is dropped, and "X - External
// Storage" becomes "X - SD".
const QString kInternalStorage = QStringLiteral(" - Internal Storage");
const QString kExternalStorage = QStringLiteral(" - External Storage");
const QString kCardSuffix = QStringLiteral(" - SD");

// For example, 'E' gives "E:\\".
QString RootOf(QChar letter) {
    return QString(letter) + QStringLiteral(":\\");
}

} // namespace

// A drive without a card can answer with zero geometry, so the query must succeed and all three
// fields must be non-zero.
bool CDAPAcc::HasMedium(const QString& root) {
    CSpaceWatch::Space space;
    return m_space.Query(root, &space) && space.totalClusters != 0 && space.sectorsPerCluster != 0 &&
           space.bytesPerSector != 0;
}

QList<QChar> CDAPAcc::RemovableDrivesWithMedia() {
    QList<QChar> letters;
    const DWORD mask = GetLogicalDrives();
    // Bits 0 and 1 (A and B) are skipped. Bit 4, for example, gives 'E'.
    for (int bit = 2; bit < 26; ++bit) {
        if (!(mask & (DWORD(1) << bit)))
            continue;
        const QChar letter(u'A' + bit);
        if (GetDriveType(RootOf(letter)) == DRIVE_REMOVABLE && HasMedium(RootOf(letter)))
            letters.append(letter);
    }
    return letters;
}

void CDAPAcc::EnumerateDestinations() {
    // The services are cleared first. When the player yields none, DeviceCount and FetchDevice
    // give 0 and null, while m_list keeps its old entries.
    m_syncServices = nullptr;
    ComPtr<IWMPSyncServices> services;
    if (!m_player || FAILED(m_player.As(&services)) || !services)
        return; // the list stays as it was
    m_syncServices = services;
    // The old list is dropped only once the services are in hand.
    m_list.clear();

    const long count = DeviceCount();
    for (long index = 0; index < count; ++index) {
        const ComPtr<IWMPSyncDevice> device = FetchDevice(index);
        if (!device)
            continue;
        const QString deviceName = DeviceText(device.Get(), &IWMPSyncDevice::get_deviceName);
        if (deviceName.isEmpty() || !deviceName.contains(kPlayerDeviceName))
            continue;
        QString name = DeviceText(device.Get(), &IWMPSyncDevice::get_friendlyName);
        // A device without a friendly name, or not connected, is left out of the list.
        if (name.isEmpty() || !IsConnected(device.Get()))
            continue;
        name.remove(kInternalStorage);
        name.replace(kExternalStorage, kCardSuffix);
        // A player entry has no path. Its index is the device number at listing time, which
        // SelectDevice can correct by serial number.
        m_list.append(
            {.name = name, .serial = ItemInfo(device.Get(), QStringLiteral("SerialNumber")), .index = index});
    }

    // Drives follow the player devices, in letter order. Their path is "E:" without a backslash,
    // and their index is -1 when no player device lives on them.
    for (const QChar letter : RemovableDrivesWithMedia()) {
        const QString path = QString(letter) + QLatin1Char(':');
        m_list.append({.name = DriveLabel(letter), .path = path, .index = MatchDrive(path)});
    }
}

long CDAPAcc::MatchDrive(const QString& path) {
    const long count = DeviceCount();
    for (long index = 0; index < count; ++index) {
        const ComPtr<IWMPSyncDevice> device = FetchDevice(index);
        if (!device || !IsConnected(device.Get()))
            continue;
        // With major version 10, a device matches when its friendly name contains the drive
        // ("E:"). Other versions go through the info file.
        if (m_majorVersion == 10) {
            if (DeviceText(device.Get(), &IWMPSyncDevice::get_friendlyName).contains(path))
                return index;
            continue;
        }
        if (!DeviceText(device.Get(), &IWMPSyncDevice::get_deviceName).contains(kCardDeviceName))
            continue;
        const QString id = DeviceText(device.Get(), &IWMPSyncDevice::get_deviceId);
        if (id.isEmpty())
            continue;
        const std::optional<QString> line =
            CPlayerInfoFile::ReadFirstLine(HostPathOf(path + CPlayerInfoFile::Name()));
        if (!line) {
            // The player writes the file once it has a partnership with the device.
            device->createPartnership(VARIANT_FALSE);
            continue;
        }
        // A device matches when the first line of the file at the drive's root contains its device
        // id.
        if (line->contains(id))
            return index;
    }
    return -1;
}

void CDAPAcc::Select(int entry) {
    // entry must be in range; each caller passes an index it has checked against m_list.
    if (IDrivePicker* combo = ComboBox())
        combo->Select(m_list.at(entry).name, entry);
}

void CDAPAcc::Refresh(bool selectDefault, bool closeDropDown) {
    QString previousName;
    QString previousSerial;
    // The name and serial are read before EnumerateDestinations replaces m_list, because the
    // selection indexes the old list.
    if (!selectDefault) {
        previousName = GetSelectionText();
        // With nothing shown before, the default choice is used instead.
        if (previousName.isEmpty()) {
            selectDefault = true;
        } else {
            const int selection = GetSelection();
            if (selection >= 0 && selection < m_list.size())
                previousSerial = m_list.at(selection).serial;
        }
    }

    EnumerateDestinations();
    IDrivePicker* combo = ComboBox();
    if (combo)
        combo->Reset(closeDropDown);
    // An empty list leaves the combo box without a selection and the state at kNoDestination.
    if (m_list.isEmpty()) {
        if (combo)
            combo->Select(QString(), -1);
        SetState(kNoDestination);
        return;
    }

    int selected = -1;
    for (int i = 0; i < m_list.size(); ++i) {
        if (combo)
            combo->AddString(m_list.at(i).name);
        // Every name is still added after a match; only the first match is selected.
        if (selected >= 0)
            continue;
        // A card drive has an empty serial number, so for it the name alone decides the match.
        if (selectDefault ? IsPreferred(m_list.at(i))
                          : m_list.at(i).name == previousName && m_list.at(i).serial == previousSerial)
            selected = i;
    }
    if (selectDefault && selected < 0) {
        // The loop does not stop early, so the last present entry wins. For example, if entries 0
        // and 2 are present, 2 is selected.
        for (int i = 0; i < m_list.size(); ++i) {
            if (IsPresent(m_list.at(i)))
                selected = i;
        }
    }
    if (selected >= 0)
        Select(selected);
    else if (combo)
        combo->Select(QString(), -1);
    // The state is kListed even when nothing could be selected.
    SetState(kListed);
}

bool CDAPAcc::IsPreferred(const CDevInfo& entry) {
    if (!entry.IsDrive()) {
        // A player device is preferred when it can be fetched and its friendly name lacks " -
        // External Storage". Internal storage therefore comes before the card.
        const ComPtr<IWMPSyncDevice> device = FetchDevice(entry.index);
        return device &&
               !DeviceText(device.Get(), &IWMPSyncDevice::get_friendlyName).contains(kExternalStorage);
    }
    // A drive is preferred while its letter still has a medium. toUpper lets "e:" match too.
    return RemovableDrivesWithMedia().contains(entry.path.at(0).toUpper());
}

bool CDAPAcc::IsPresent(const CDevInfo& entry) {
    if (!entry.IsDrive())
        return IsConnected(FetchDevice(entry.index).Get());
    CSpaceWatch::Space space;
    // Presence needs only a non-zero cluster count, which is less than HasMedium requires.
    return m_space.Query(entry.path + QLatin1Char('\\'), &space) && space.totalClusters != 0;
}

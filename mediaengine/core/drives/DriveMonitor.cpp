/*
 * Runs the polling loop on a thread that Start creates. Each round, Run copies the watched drives
 * and takes the queued ejects under m_mutex, performs the ejects, drops state for drives no longer
 * watched, reads the mount table once and calls Look for each drive. Look turns the probe's
 * reading into a per-device Seen state, reads the disc through ReadInto when one arrives, is
 * swapped or is still unread, and sends a DriveReport when anything changed. Between rounds the
 * thread waits up to m_pollMs, and Eject or Stop can wake it early.
 */
#include "mediaengine/core/drives/DriveMonitor.h"
#include "mediaengine/Logging.h"

#include <QDebug>
#include <algorithm>
#include <chrono>

CDriveMonitor::CDriveMonitor(DriveProbe probe, ReadDisc readDisc, Reporter reporter, int pollMs)
    : m_probe(std::move(probe)), m_readDisc(std::move(readDisc)), m_reporter(std::move(reporter)),
      m_pollMs(pollMs) {}

CDriveMonitor::~CDriveMonitor() {
    Stop();
}

void CDriveMonitor::Start(const QList<MonitoredDrive>& drives) {
    std::lock_guard lock(m_mutex);
    // A second Start while the thread runs is ignored, together with its drive list.
    if (m_thread.joinable()) {
        return;
    }
    m_drives = drives;
    m_stop = false;
    // The thread uses this object, so Stop in the destructor joins it before any member is
    // destroyed.
    m_thread = std::thread([this] { Run(); });
}

void CDriveMonitor::SetDrives(const QList<MonitoredDrive>& drives) {
    std::lock_guard lock(m_mutex);
    m_drives = drives;
}

void CDriveMonitor::Eject(const QString& device) {
    {
        std::lock_guard lock(m_mutex);
        m_ejects.append(device);
    }
    // The wait predicate checks the queue, so the wake is not lost even when the thread is not
    // waiting yet.
    m_wake.notify_all();
}

void CDriveMonitor::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // A second Stop finds the thread already joined, and Start can then launch a new one.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void CDriveMonitor::Run() {
    for (;;) {
        QList<MonitoredDrive> drives;
        QStringList ejects;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop) {
                return;
            }
            drives = m_drives;
            // The swap takes the whole queue and leaves it empty, so each eject runs once.
            ejects.swap(m_ejects);
        }
        for (const QString& device : std::as_const(ejects)) {
            QString error;
            // A probe without an eject function is logged as a failed eject.
            if (!m_probe.eject || !m_probe.eject(device, &error)) {
                qCWarning(lcMediaEngine).noquote()
                    << "media engine: cannot open the tray of" << device << error;
            }
        }
        // Forget the drives no longer watched, so one that comes back is reported afresh.
        for (auto it = m_seen.begin(); it != m_seen.end();) {
            // Drives are compared by device only, so a letter change for the same device keeps its
            // state.
            const bool watched = std::any_of(drives.begin(), drives.end(),
                                             [&it](const MonitoredDrive& d) { return d.device == it.key(); });
            it = watched ? std::next(it) : m_seen.erase(it);
        }
        // Read once per round and shared by every drive's Look.
        const QList<CMountTable::Mount> mounts = CMountTable::Read(m_probe.mounts);
        for (const MonitoredDrive& drive : std::as_const(drives)) {
            {
                std::lock_guard lock(m_mutex);
                // Checked between drives, so Stop does not wait for the rest of a round of slow
                // drives.
                if (m_stop) {
                    return;
                }
            }
            Look(drive, mounts);
        }
        std::unique_lock lock(m_mutex);
        // Returns at once on stop or when ejects are queued; otherwise it waits out the poll
        // interval.
        m_wake.wait_for(lock, std::chrono::milliseconds(m_pollMs),
                        [this] { return m_stop || !m_ejects.isEmpty(); });
    }
}

bool CDriveMonitor::ReadInto(const QString& device, Seen* seen) {
    ++seen->readAttempts;
    // Cleared before every attempt; readAttempts counts failed reads as well.
    seen->info = DiscInfo();
    seen->error.clear();
    // With no reader set, readOk is false and the error below says why.
    seen->readOk = m_readDisc && m_readDisc(device, &seen->info, &seen->error);
    if (!m_readDisc) {
        seen->error = QStringLiteral("no disc reader");
    }
    if (!seen->readOk) {
        // A failed read leaves no partial info behind.
        seen->info = DiscInfo();
    }
    return seen->readOk;
}

void CDriveMonitor::Look(const MonitoredDrive& drive, const QList<CMountTable::Mount>& mounts) {
    const DriveReading reading = m_probe.read ? m_probe.read(drive.device) : DriveReading{};
    const std::optional<CMountTable::Mount> mount = CMountTable::OpticalMountOf(mounts, drive.device);
    // A device seen for the first time gets a default Seen: not known and not present.
    Seen& seen = m_seen[drive.device];

    bool present = seen.present;
    switch (reading.state) {
    case DriveState::DiscPresent:
        present = true;
        break;
    case DriveState::NoDisc:
    case DriveState::TrayOpen:
        present = false;
        break;
    case DriveState::Unknown:
        // A mounted disc is in the drive whatever the drive says now.
        if (mount) {
            present = true;
        } else if (!seen.known) {
            return; // nothing to say until the drive can tell
        }
        break;
    }

    const bool first = !seen.known;
    bool discChanged = false;
    if (first || present != seen.present) {
        // A first look with a disc sets discChanged; a first look at an empty drive does not, yet
        // it is still reported below.
        discChanged = !first || present; // a drive found empty at the first look changes nothing
        seen.known = true;
        seen.present = present;
        seen.readAttempts = 0;
        seen.readOk = false;
        seen.info = DiscInfo();
        seen.error.clear();
        if (present) {
            ReadInto(drive.device, &seen);
        }
    } else if (present && reading.mediaChanged) {
        // Swapped between two looks. The same disc again (or a drive that says so once too often)
        // is no news.
        const QString before = seen.readOk ? seen.info.toc : QString();
        // A swapped disc starts a fresh count of read attempts.
        seen.readAttempts = 0;
        // Reported when the read fails or the table of contents differs from the one read before;
        // a disc that was never read is compared with an empty toc.
        discChanged = !ReadInto(drive.device, &seen) || seen.info.toc != before;
    } else if (present && !seen.readOk && seen.readAttempts < kReadAttempts) {
        discChanged = ReadInto(drive.device, &seen);
    }

    // A mount counts only while a disc is present, so an empty drive drops any stale mount point
    // and label.
    const QString mountPoint = present && mount ? mount->point : QString();
    const QString mountLabel =
        mountPoint.isEmpty() ? QString() : CMountTable::LabelOf(m_probe.byLabel, *mount);
    const bool mountChanged = mountPoint != seen.mountPoint || mountLabel != seen.mountLabel;
    seen.mountPoint = mountPoint;
    seen.mountLabel = mountLabel;
    // The first look is always told, so the volume table learns whether the drive is empty.
    if (!first && !discChanged && !mountChanged) {
        return;
    }
    DriveReport report;
    report.letter = drive.letter;
    report.device = drive.device;
    report.present = present;
    report.discChanged = discChanged;
    // read is never true for an empty drive.
    report.read = present && seen.readOk;
    report.info = seen.info;
    report.error = seen.error;
    report.mountPoint = seen.mountPoint;
    report.mountLabel = seen.mountLabel;
    if (m_reporter) {
        m_reporter(report);
    }
}

/*
 * Keeps the MP3 audio of tracks ripped ahead in a folder owned by this run below a root, indexed
 * in memory by a hash of the disc's audio identity and the encoder settings. The constructor first
 * sweeps the folders of runs whose lock no process holds, then creates and flocks a fresh lock
 * file whose name without ".lock" is this run's folder; the destructor removes both. A rip ahead
 * takes a path from FileFor, writes the file there and passes it to Admit, which records its size
 * and SHA-1 and evicts least recently used discs to stay within the limit. Read checks both again
 * before returning the bytes, and one mutex guards the index and the recency clock.
 */
#include "mediaengine/core/rip/RipAheadCache.h"

#include "mediaengine/core/disc/DiscInfo.h"
#include "mediaengine/core/rip/Mp3Encoder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <fcntl.h>
#include <lame/lame.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QLatin1String kRunPrefix("run-");
const QLatin1String kLockSuffix(".lock");

QByteArray Sha1(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

// Opens and locks a new lock file in `root`; its run's folder is the same name without ".lock".
int CreateLock(const QString& root, QString* lockPath) {
    // Up to 100 names are tried: EEXIST only means the random name was taken, and any other open
    // error gives up at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The name is "run-", the pid, "-", then 8 zero-padded hex digits of a random 32-bit
        // value, then ".lock".
        const QString name =
            kRunPrefix + QString::number(::getpid()) + QLatin1Char('-') +
            QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')) +
            kLockSuffix;
        const QString path = QDir(root).filePath(name);
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return -1;
        }
        // A sweep that opened the file before the lock was taken has unlinked it: start again.
        struct stat info {};
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &info) != 0 || info.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        *lockPath = path;
        return fd;
    }
    return -1;
}

} // namespace

CRipAheadCache::CRipAheadCache(const QString& root, qint64 limitBytes) : m_root(root), m_limit(limitBytes) {
    if (root.isEmpty() || !QDir().mkpath(root)) {
        return;
    }
    // On any failure below, m_lockFd stays -1, so IsOpen is false, FileFor returns empty and Admit
    // deletes what it is given.
    SweepAbandoned(root);
    QString lockPath;
    const int fd = CreateLock(root, &lockPath);
    if (fd < 0) {
        return;
    }
    // The folder is the lock path without ".lock", which is exactly what SweepAbandoned removes
    // for an unlocked lock.
    const QString folder = lockPath.chopped(kLockSuffix.size());
    if (!QDir().mkpath(folder)) {
        ::unlink(QFile::encodeName(lockPath).constData());
        ::close(fd);
        return;
    }
    m_folder = folder;
    m_lockFd = fd;
}

CRipAheadCache::~CRipAheadCache() {
    if (m_lockFd < 0) {
        return;
    }
    // The folder goes while the lock is still held, so another run's sweep cannot pick this lock
    // up in between.
    QDir(m_folder).removeRecursively();
    ::unlink(QFile::encodeName(m_folder + kLockSuffix).constData());
    ::close(m_lockFd);
}

QString CRipAheadCache::DiscIdentity(const QString& source, const DiscInfo& info) {
    // The TOC alone can be shared by two discs (or two generated images); what the disc says of
    // itself and where it was read tell most of those apart.
    QString identity = info.toc + QLatin1Char('\n') + source + QLatin1Char('\n') + info.album +
                       QLatin1Char('\n') + info.artist;
    for (const DiscTrack& track : info.tracks) {
        identity += QLatin1Char('\n') + QString::number(track.number) + QLatin1Char('|') + track.title +
                    QLatin1Char('|') + track.artist;
    }
    return identity;
}

QString CRipAheadCache::AudioIdentity(const QString& discIdentity, const QByteArray& sample) {
    // Forget matches on the "\naudio " that joins the two parts, so every sample hash of one
    // DiscIdentity is found.
    return discIdentity + QStringLiteral("\naudio ") + QString::fromLatin1(Sha1(sample).toHex());
}

bool CRipAheadCache::SampleRange(const DiscInfo& info, int* firstSector, int* count) {
    constexpr int kSampleSectors = 4;
    for (const DiscTrack& track : info.tracks) {
        if (track.audio && track.sectorCount >= kSampleSectors) {
            *firstSector = track.firstSector + (track.sectorCount - kSampleSectors) / 2;
            *count = kSampleSectors;
            return true;
        }
    }
    return false;
}

QString CRipAheadCache::Encoding(int bitsPerSecond) {
    // What CMp3Encoder sets, with LAME's own version: another LAME may make other frames.
    return QStringLiteral("lame %1 cbr %2 kbit/s joint stereo q3")
        .arg(QString::fromLatin1(get_lame_version()))
        .arg(CMp3Encoder::NearestKbps(bitsPerSecond));
}

QString CRipAheadCache::KeyOf(const QString& disc, const QString& encoding) {
    // The key is the first 20 hex digits of the SHA-1 of "disc\nencoding" in UTF-8, and it doubles
    // as the disc's folder name.
    return QString::fromLatin1(Sha1((disc + QLatin1Char('\n') + encoding).toUtf8()).toHex().left(20));
}

QString CRipAheadCache::FileFor(const QString& disc, const QString& encoding, int track) {
    if (!IsOpen()) {
        return QString();
    }
    const QString folder = QDir(m_folder).filePath(KeyOf(disc, encoding));
    if (!QDir().mkpath(folder)) {
        return QString();
    }
    // The track number is padded to two digits, so track 7 is "07.mp3".
    return QDir(folder).filePath(QStringLiteral("%1.mp3").arg(track, 2, 10, QLatin1Char('0')));
}

bool CRipAheadCache::Admit(const QString& disc, const QString& encoding, int track, const QString& file) {
    QFile in(file);
    QByteArray audio;
    // The file is read before the lock is taken; one that cannot be opened leaves the audio empty,
    // and it is refused and deleted below.
    if (in.open(QIODevice::ReadOnly)) {
        audio = in.readAll();
    }
    in.close();
    const QString key = KeyOf(disc, encoding);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Room first: other discs go, least recently used first, never the one being cached.
    while (!audio.isEmpty() && BytesLocked() + audio.size() > m_limit) {
        QString oldest;
        quint64 used = ~quint64(0);
        for (auto it = m_discs.cbegin(); it != m_discs.cend(); ++it) {
            if (it.key() != key && it->used < used) {
                oldest = it.key();
                used = it->used;
            }
        }
        if (oldest.isEmpty()) {
            break;
        }
        ForgetLocked(oldest);
    }
    // The limit is checked again because this disc's own tracks may still leave no room; a file
    // outside this run's folder is refused too.
    if (!IsOpen() || audio.isEmpty() || BytesLocked() + audio.size() > m_limit ||
        !QFileInfo(file).absolutePath().startsWith(m_folder + QLatin1Char('/'))) {
        QFile::remove(file);
        return false;
    }
    Disc& entry = m_discs[key];
    entry.disc = disc;
    entry.folder = QFileInfo(file).absolutePath();
    entry.used = ++m_clock;
    // A track re-admitted under a different path has its old file deleted; the same path is simply
    // re-indexed.
    if (const auto old = entry.tracks.constFind(track); old != entry.tracks.cend() && old->path != file) {
        QFile::remove(old->path);
    }
    entry.tracks.insert(track, Entry{file, audio.size(), Sha1(audio)});
    return true;
}

bool CRipAheadCache::Has(const QString& disc, const QString& encoding, int track) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_discs.constFind(KeyOf(disc, encoding));
    return it != m_discs.cend() && it->tracks.contains(track);
}

std::optional<QByteArray> CRipAheadCache::Read(const QString& disc, const QString& encoding, int track) {
    const QString key = KeyOf(disc, encoding);
    Entry entry;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_discs.find(key);
        if (it == m_discs.end() || !it->tracks.contains(track)) {
            return std::nullopt;
        }
        it->used = ++m_clock;
        entry = it->tracks.value(track);
    }
    QFile in(entry.path);
    QByteArray audio;
    if (in.open(QIODevice::ReadOnly)) {
        // One byte more than the recorded size is asked for, so a file that grew fails the size
        // check.
        audio = in.read(entry.size + 1);
    }
    if (audio.size() == entry.size && Sha1(audio) == entry.sha1) {
        return audio;
    }
    // Changed behind our back: no use to anybody.
    std::lock_guard<std::mutex> lock(m_mutex);
    // The entry is looked up again, because Forget or Clear may have removed it while the lock was
    // released.
    if (const auto it = m_discs.find(key); it != m_discs.end()) {
        it->tracks.remove(track);
    }
    QFile::remove(entry.path);
    return std::nullopt;
}

void CRipAheadCache::Forget(const QString& discIdentity) {
    std::lock_guard<std::mutex> lock(m_mutex);
    QStringList keys;
    for (auto it = m_discs.cbegin(); it != m_discs.cend(); ++it) {
        // The encoding is only in the key, so this matches the disc under every encoding.
        if (it->disc.startsWith(discIdentity + QStringLiteral("\naudio "))) {
            keys.append(it.key());
        }
    }
    // Keys are collected first because ForgetLocked erases from m_discs, which would break the
    // iteration above.
    for (const QString& key : std::as_const(keys)) {
        ForgetLocked(key);
    }
}

// The caller holds m_mutex; the whole folder of one disc and encoding goes, with every track in
// it.
void CRipAheadCache::ForgetLocked(const QString& key) {
    const auto it = m_discs.find(key);
    if (it == m_discs.end()) {
        return;
    }
    QDir(it->folder).removeRecursively();
    m_discs.erase(it);
}

void CRipAheadCache::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_discs.clear();
    if (IsOpen()) {
        // The folders of tracks still being written go too: their writers fail and are forgotten.
        QDirIterator folders(m_folder, QDir::Dirs | QDir::NoDotAndDotDot);
        while (folders.hasNext()) {
            QDir(folders.next()).removeRecursively();
        }
    }
}

qint64 CRipAheadCache::Bytes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return BytesLocked();
}

// The caller holds m_mutex; only indexed sizes count, not files still being written.
qint64 CRipAheadCache::BytesLocked() const {
    qint64 bytes = 0;
    for (const Disc& disc : m_discs) {
        for (const Entry& entry : disc.tracks) {
            bytes += entry.size;
        }
    }
    return bytes;
}

int CRipAheadCache::SweepAbandoned(const QString& root) {
    int swept = 0;
    const QStringList locks =
        QDir(root).entryList({kRunPrefix + QStringLiteral("*") + kLockSuffix}, QDir::Files | QDir::Hidden);
    for (const QString& name : locks) {
        const QString lockPath = QDir(root).filePath(name);
        // The file is opened without O_CREAT, and O_NOFOLLOW refuses a symlink at the lock's name.
        const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        // Held by a live run (this process's or another's): its files are in use.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The folder goes before the lock file is unlinked; the flock is released at close.
            QDir(lockPath.chopped(kLockSuffix.size())).removeRecursively();
            ::unlink(QFile::encodeName(lockPath).constData());
            ++swept;
        }
        ::close(fd);
    }
    return swept;
}

#include "player/WmpRegAcc.h"

#include "platform/files/FileOps.h"
#include "platform/files/KnownFolders.h"
#include "platform/files/Volumes.h"
#include "platform/registry/Registry.h"
#include "player/Logging.h"
#include "player/PreferenceBackupFiles.h"
#include "player/PreferenceBackupFormat.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// A REG_SZ is first read into a buffer of this size, accepting at most one byte less.
constexpr DWORD kStringBufferBytes = 1024;
// A longer one is read whole up to this size; beyond it, it is no preference of the player's.
constexpr DWORD kMaxStringBytes = 64 * 1024;
// The version text is read into a buffer of this many bytes (15 characters and the NUL).
constexpr DWORD kVersionBufferBytes = 32;
// What _wtoi makes of a text: leading blanks, an optional sign, then decimal digits.
int32_t LeadingNumber(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() &&
           (text[i] == QLatin1Char(' ') || (text[i] >= QChar(9) && text[i] <= QChar(13)))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int32_t value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text[i].unicode() - '0');
    }
    return negative ? -value : value;
}

// The documents (or music) folder, made when missing.
QString KnownFolder(int csidl) {
    QString folder;
    if (FAILED(SHGetFolderPath(nullptr, csidl, nullptr, 0, &folder)) &&
        FAILED(SHGetFolderPath(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, 0, &folder))) {
        folder.clear();
    }
    return folder;
}

} // namespace

CWmpRegAcc::CWmpRegAcc() = default;

CWmpRegAcc::~CWmpRegAcc() {
    if (m_hKey) {
        RegCloseKey(m_hKey);
    }
}

const QString& CWmpRegAcc::PreferencesKey() {
    static const QString key = QStringLiteral("Software\\Microsoft\\MediaPlayer\\Preferences");
    return key;
}

const QString& CWmpRegAcc::PlayerSetupKey() {
    static const QString key = QStringLiteral(
        "SOFTWARE\\Microsoft\\Active Setup\\Installed Components\\{6BF52A52-394A-11d3-B153-00C04F79FAA6}");
    return key;
}

const QString& CWmpRegAcc::FileDetailPattern(int type) {
    static const QString patterns[3] = {
        QStringLiteral("*TrackNumber;*SongTitle;Artist;Album;Genre;Bitrate"),
        QStringLiteral("*SongTitle;TrackNumber;Artist;Album;Genre;Bitrate"),
        QStringLiteral("*Artist;*Album;*SongTitle;TrackNumber;Genre;Bitrate"),
    };
    return patterns[type == 1 || type == 2 ? type : 0];
}

bool CWmpRegAcc::IsPlayerInstalled() {
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, PlayerSetupKey(), 0, KEY_READ, &m_hKey) != ERROR_SUCCESS) {
        m_hKey = nullptr;
        return false;
    }
    DWORD installed = 0;
    DWORD size = sizeof(installed);
    const bool ok = RegQueryValueEx(m_hKey, QStringLiteral("IsInstalled"), nullptr, nullptr,
                                    reinterpret_cast<BYTE*>(&installed), &size) == ERROR_SUCCESS &&
                    installed == 1;
    RegCloseKey(m_hKey);
    m_hKey = nullptr;
    return ok;
}

int32_t CWmpRegAcc::GetPlayerVersion() {
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, PlayerSetupKey(), 0, KEY_READ, &m_hKey) != ERROR_SUCCESS) {
        m_hKey = nullptr;
        return -1;
    }
    std::array<char16_t, kVersionBufferBytes / 2 + 1> buffer{};
    DWORD size = kVersionBufferBytes;
    const LONG rc = RegQueryValueEx(m_hKey, QStringLiteral("Version"), nullptr, nullptr,
                                    reinterpret_cast<BYTE*>(buffer.data()), &size);
    RegCloseKey(m_hKey);
    m_hKey = nullptr;
    if (rc != ERROR_SUCCESS) {
        return -1;
    }
    QString firstTwo;
    for (int i = 0; i < 2 && buffer[i] != 0; ++i) {
        firstTwo += QChar(buffer[i]);
    }
    return LeadingNumber(firstTwo);
}

bool CWmpRegAcc::ReadDword(const QString& name, int32_t* member) {
    *member = 0;
    DWORD type = REG_NONE;
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegQueryValueEx(m_hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
        ERROR_SUCCESS) {
        return false;
    }
    if (type == REG_DWORD) {
        *member = static_cast<int32_t>(value);
    }
    return true;
}

bool CWmpRegAcc::ReadString(const QString& name, QString* member) {
    member->clear();
    DWORD type = REG_NONE;
    QByteArray buffer(kStringBufferBytes, '\0');
    DWORD size = kStringBufferBytes - 1;
    LONG rc = RegQueryValueEx(m_hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
    if (rc == ERROR_MORE_DATA && size <= kMaxStringBytes) {
        // Longer than the usual buffer: still the user's value, which our override replaces and
        // the backup must hold, so it is read whole.
        buffer = QByteArray(static_cast<qsizetype>(size), '\0');
        rc = RegQueryValueEx(m_hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
    }
    if (rc == ERROR_MORE_DATA) {
        return true; // exists, but too large to be a preference: read as absent
    }
    if (rc != ERROR_SUCCESS) {
        return false;
    }
    if (type == REG_SZ) {
        // Exactly the bytes the registry gave: a value stored without its NUL ends where its data
        // ends, and one with a NUL inside ends there.
        const QString text(reinterpret_cast<const QChar*>(buffer.constData()),
                           static_cast<qsizetype>(std::min<DWORD>(size, buffer.size()) / 2));
        const qsizetype nul = text.indexOf(QChar(0));
        *member = nul < 0 ? text : text.left(nul);
    }
    return true;
}

bool CWmpRegAcc::ReadPreferences() {
    if (RegOpenKeyEx(HKEY_CURRENT_USER, PreferencesKey(), 0, KEY_READ, &m_hKey) != ERROR_SUCCESS) {
        m_hKey = nullptr;
        return false;
    }
    // Without "ForceOnline" the preferences are incomplete, which the result says; the other values
    // are read all the same, because the override replaces them and only what was read is backed
    // up and given back.
    const bool complete = ReadDword(QStringLiteral("ForceOnline"), &m_forceOnline);
    ReadString(QStringLiteral("CDRecordPath"), &m_recordPath);
    ReadString(QStringLiteral("CDRecordFileDetail"), &m_fileDetail);
    ReadString(QStringLiteral("CDRecordFileSeparator"), &m_fileSeparator);
    ReadDword(QStringLiteral("CDRecordMode"), &m_recordMode);
    ReadDword(QStringLiteral("CDRecordMP3"), &m_recordMp3);
    ReadDword(QStringLiteral("CDRecordDRM"), &m_recordDrm);
    ReadDword(QStringLiteral("CDFirstCopyV10"), &m_firstCopy);
    ReadDword(QStringLiteral("AutoCopyCD"), &m_autoCopy);
    ReadDword(QStringLiteral("AutoEjectCD"), &m_autoEject);
    ReadDword(QStringLiteral("MP3RecordRate"), &m_mp3RecordRate);
    ReadDword(QStringLiteral("WMARecordRate"), &m_wmaRecordRate);
    ReadDword(QStringLiteral("SilentAcquisition"), &m_silentAcquisition);
    ReadDword(QStringLiteral("MetadataRetrieval"), &m_metadataRetrieval);
    ReadDword(QStringLiteral("AutoMetadataUpdate"), &m_autoMetadataUpdate);
    ReadDword(QStringLiteral("AutoRename"), &m_autoRename);
    ReadDword(QStringLiteral("AutoOrganize"), &m_autoOrganize);
    m_valuesRead = true;
    RegCloseKey(m_hKey);
    m_hKey = nullptr;
    return complete;
}

bool CWmpRegAcc::WriteDword(const QString& name, int32_t value) {
    const DWORD data = static_cast<DWORD>(value);
    return RegSetValueEx(m_hKey, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data)) ==
           ERROR_SUCCESS;
}

bool CWmpRegAcc::WriteString(const QString& name, const QString& value) {
    return RegSetValueEx(m_hKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.utf16()),
                         static_cast<DWORD>((value.size() + 1) * 2)) == ERROR_SUCCESS;
}

bool CWmpRegAcc::WritePreferences() {
    if (RegCreateKeyEx(HKEY_CURRENT_USER, PreferencesKey(), 0, QString(), REG_OPTION_NON_VOLATILE, KEY_WRITE,
                       nullptr, &m_hKey, nullptr) != ERROR_SUCCESS) {
        m_hKey = nullptr;
        return false;
    }
    // A member that was never read holds a placeholder, not a value of the user's: leave the
    // registry's own value in place rather than write the placeholder over it.
    const bool known = m_valuesRead;
    auto dword = [&](const char* name, int32_t value) {
        return (!known && value == -1) || WriteDword(QLatin1String(name), value);
    };
    auto rate = [&](const char* name, int32_t value) {
        return (!known && value == 0) || WriteDword(QLatin1String(name), value);
    };
    auto text = [&](const char* name, const QString& value) {
        return (!known && value.isEmpty()) || WriteString(QLatin1String(name), value);
    };
    const bool ok =
        dword("ForceOnline", m_forceOnline) && text("CDRecordPath", m_recordPath) &&
        dword("CDRecordMode", m_recordMode) && dword("CDRecordMP3", m_recordMp3) &&
        dword("CDRecordDRM", m_recordDrm) && dword("CDFirstCopyV10", m_firstCopy) &&
        dword("AutoCopyCD", m_autoCopy) && dword("AutoEjectCD", m_autoEject) &&
        rate("MP3RecordRate", m_mp3RecordRate) && rate("WMARecordRate", m_wmaRecordRate) &&
        text("CDRecordFileDetail", m_fileDetail) && text("CDRecordFileSeparator", m_fileSeparator) &&
        dword("SilentAcquisition", m_silentAcquisition) && dword("MetadataRetrieval", m_metadataRetrieval) &&
        dword("AutoMetadataUpdate", m_autoMetadataUpdate) && dword("AutoRename", m_autoRename) &&
        dword("AutoOrganize", m_autoOrganize);
    RegCloseKey(m_hKey);
    m_hKey = nullptr;
    return ok;
}

QStringList CWmpRegAcc::BackupLines() const {
    QStringList lines{CPreferenceBackupFormat::HeaderLine(), CPreferenceBackupFormat::KeyLine()};
    auto dword = [&](const char* name, int32_t value) {
        if (value != -1) {
            lines << CPreferenceBackupFormat::DwordLine(QLatin1String(name), value);
        }
    };
    auto rate = [&](const char* name, int32_t value) {
        if (value != 0) {
            lines << CPreferenceBackupFormat::DwordLine(QLatin1String(name), value);
        }
    };
    auto text = [&](const char* name, const QString& value) {
        if (!value.isEmpty()) {
            lines << CPreferenceBackupFormat::StringLine(QLatin1String(name), value);
        }
    };
    dword("ForceOnline", m_forceOnline);
    dword("CDRecordMP3", m_recordMp3);
    dword("CDRecordDRM", m_recordDrm);
    dword("AutoCopyCD", m_autoCopy);
    dword("AutoEjectCD", m_autoEject);
    dword("SilentAcquisition", m_silentAcquisition);
    dword("AutoMetadataUpdate", m_autoMetadataUpdate);
    dword("AutoRename", m_autoRename);
    dword("AutoOrganize", m_autoOrganize);
    dword("CDRecordMode", m_recordMode);
    rate("MP3RecordRate", m_mp3RecordRate);
    rate("WMARecordRate", m_wmaRecordRate);
    dword("MetadataRetrieval", m_metadataRetrieval);
    text("CDRecordFileDetail", m_fileDetail);
    text("CDRecordFileSeparator", m_fileSeparator);
    return lines;
}

void CWmpRegAcc::BackupPreferences() {
    const QString folder = KnownFolder(CSIDL_PERSONAL);
    m_backupLines = BackupLines();
    // Which run came first must survive a copy of the folder, which resets the files' times.
    m_backupLines.insert(2,
                         CPreferenceBackupFiles::SequenceLine(CPreferenceBackupFiles::NextSequence(folder)));
    m_backupWritten = false;
    m_backupSlot = -1;
    const QByteArray content = CPreferenceBackupFormat::Encode(m_backupLines);

    for (int n = 0; n < CPreferenceBackupFiles::kSlots; ++n) {
        m_backupPath = CPreferenceBackupFiles::SlotPath(folder, n);
        const QString host = HostPathOf(m_backupPath);
        QFile file(host);
        // Opened without truncation: a file left by an earlier run is never overwritten.
        if (!host.isEmpty() && file.open(QIODevice::ReadWrite) && file.size() == 0) {
            // A record of an earlier file of this name given back is about that file, not this one.
            CPreferenceBackupFiles::ForgetApplied(n);
            m_backupSlot = n;
            m_backupWritten = file.write(content) == content.size() && file.flush();
            file.close();
            return;
        }
        file.close();
        m_backupPath.clear();
    }
}

bool CWmpRegAcc::OverridePreferences() {
    ReadPreferences();
    if (m_recordPath.isEmpty()) {
        m_recordPath = KnownFolder(CSIDL_MYMUSIC);
    }
    BackupPreferences();

    m_forceOnline = 1;
    m_recordMode = 1;
    m_recordMp3 = 1;
    m_firstCopy = 0;
    m_autoCopy = 0;
    m_autoEject = 0;
    if (m_fileDetail != FileDetailPattern(0) && m_fileDetail != FileDetailPattern(1) &&
        m_fileDetail != FileDetailPattern(2)) {
        m_fileDetail = FileDetailPattern(0);
    }
    m_fileSeparator = QStringLiteral(" ");
    m_mp3RecordRate = 128000;
    m_metadataRetrieval = 3;
    m_autoMetadataUpdate = 1;
    m_autoRename = 1;
    m_autoOrganize = 0;
    return WritePreferences();
}

void CWmpRegAcc::SetFileDetailType(int type) {
    m_fileDetail = FileDetailPattern(type);
}

bool CWmpRegAcc::RestoreLine(const QString& line) {
    // A line that gives no value is refused, not a failure.
    const auto value = CPreferenceBackupFormat::ParseLine(line);
    if (!value) {
        return true;
    }
    return value->isDword ? WriteDword(value->name, static_cast<int32_t>(value->dword))
                          : WriteString(value->name, value->text);
}

bool CWmpRegAcc::RestoreLines(const QStringList& lines) {
    bool headerAccepted = false;
    bool allWritten = true;
    qsizetype next = 0;
    for (int reads = 0; reads < kMaxRestoreReads && next < lines.size(); ++reads) {
        if (!headerAccepted) {
            if (!CPreferenceBackupFormat::HasHeader(lines.mid(next, 2))) {
                return false;
            }
            headerAccepted = true;
            next += 2;
            continue;
        }
        allWritten = RestoreLine(lines[next++]) && allWritten;
    }
    return headerAccepted && allWritten;
}

void CWmpRegAcc::RestorePreferences() {
    // Nothing was taken over in this run (the window ended before its override): nothing to give back.
    if (m_backupPath.isEmpty() && m_backupLines.isEmpty()) {
        return;
    }
    if (RegCreateKeyEx(HKEY_CURRENT_USER, PreferencesKey(), 0, QString(), REG_OPTION_NON_VOLATILE, KEY_WRITE,
                       nullptr, &m_hKey, nullptr) == ERROR_SUCCESS) {
        // The file as written; when it could not be written completely, or has gone, what it
        // should hold, so the user's values come back either way.
        std::optional<QStringList> lines;
        if (m_backupWritten) {
            lines = CPreferenceBackupFormat::ReadFile(m_backupPath, kMaxRestoreReads + 1);
        }
        if (!lines && !m_backupLines.isEmpty()) {
            lines = m_backupLines;
        }
        if (lines) {
            RestoreLines(*lines);
        }
        RegCloseKey(m_hKey);
    }
    m_hKey = nullptr;
    if (!m_backupPath.isEmpty() && !DeleteFile(m_backupPath) && m_backupSlot >= 0) {
        // Given back but still there: no later start may give it back again over what the user
        // changes from now on.
        const QString digest = CPreferenceBackupFiles::Digest(m_backupPath);
        if (!digest.isEmpty() && !CPreferenceBackupFiles::MarkApplied(m_backupSlot, digest)) {
            qCWarning(lcPlayer).noquote()
                << QStringLiteral("player preferences: %1 was given back but can neither be "
                                  "deleted nor marked as given back")
                       .arg(m_backupPath);
        }
    }
    // Given back once: a second restore in the same run must not replay an old state.
    m_backupPath.clear();
    m_backupLines.clear();
    m_backupWritten = false;
    m_backupSlot = -1;
}

QStringList CWmpRegAcc::RestoreLeftoverBackups() {
    const QString folder = KnownFolder(CSIDL_PERSONAL);
    const QString hostFolder = folder.isEmpty() ? QString() : HostPathOf(folder);
    if (hostFolder.isEmpty()) {
        return {};
    }
    QStringList stayed;
    auto keep = [&stayed](const QString& path, const char* why) {
        qCWarning(lcPlayer).noquote()
            << QStringLiteral("player preferences: %1 %2; left in place").arg(path, QLatin1String(why));
        stayed << path;
    };

    // The names our backup uses, non-empty: an empty one was never written and is reused as it is.
    struct SLeftover {
        int number;
        QString path;
        std::optional<QStringList> lines;
        QString digest;
        std::optional<quint64> sequence;
        QDateTime written;
    };
    std::vector<SLeftover> leftovers;
    for (int n = 0; n < CPreferenceBackupFiles::kSlots; ++n) {
        const QString path = CPreferenceBackupFiles::SlotPath(folder, n);
        const QFileInfo info(QDir(hostFolder).filePath(CPreferenceBackupFiles::SlotName(n)));
        const QString applied = CPreferenceBackupFiles::AppliedDigest(n);
        if (!info.exists() || (info.isFile() && info.size() == 0)) {
            if (!applied.isEmpty()) {
                CPreferenceBackupFiles::ForgetApplied(n);
            }
            continue;
        }
        SLeftover leftover{n,
                           path,
                           CPreferenceBackupFormat::ReadFile(path, kMaxRestoreReads + 1),
                           CPreferenceBackupFiles::Digest(path),
                           {},
                           info.lastModified()};
        if (!applied.isEmpty()) {
            if (leftover.digest.isEmpty()) {
                keep(path, "cannot be read"); // whether it was given back is known again once it can
                continue;
            }
            if (applied != leftover.digest) {
                CPreferenceBackupFiles::ForgetApplied(n); // another file took the name meanwhile
            } else if (DeleteFile(path)) {
                CPreferenceBackupFiles::ForgetApplied(n);
                continue;
            } else {
                keep(path, "was given back before and still cannot be deleted");
                continue;
            }
        }
        if (leftover.lines) {
            leftover.sequence = CPreferenceBackupFiles::SequenceOf(*leftover.lines);
        }
        leftovers.push_back(std::move(leftover));
    }
    // Newest first: each run backed up what the one before it had left, so the oldest file holds
    // the user's own values and is applied last. The runs' sequence numbers tell the order; files
    // of older runs without one came before them, and among themselves only their times (then
    // their numbers) can tell.
    std::sort(leftovers.begin(), leftovers.end(), [](const SLeftover& a, const SLeftover& b) {
        if (a.sequence.has_value() != b.sequence.has_value()) {
            return a.sequence.has_value();
        }
        if (a.sequence != b.sequence) {
            return *a.sequence > *b.sequence;
        }
        return a.written != b.written ? a.written > b.written : a.number > b.number;
    });

    for (const SLeftover& leftover : leftovers) {
        if (!leftover.lines) {
            keep(leftover.path, "cannot be read");
            continue;
        }
        if (RegCreateKeyEx(HKEY_CURRENT_USER, PreferencesKey(), 0, QString(), REG_OPTION_NON_VOLATILE,
                           KEY_WRITE, nullptr, &m_hKey, nullptr) != ERROR_SUCCESS) {
            m_hKey = nullptr;
            keep(leftover.path, "cannot be applied: the preferences key cannot be written");
            continue;
        }
        const QStringList& lines = *leftover.lines;
        const bool headerFits = CPreferenceBackupFormat::HasHeader(lines);
        const bool applied = headerFits && RestoreLines(lines);
        RegCloseKey(m_hKey);
        m_hKey = nullptr;
        if (!headerFits) {
            keep(leftover.path, "is not a backup of the player's preferences");
        } else if (!applied) {
            keep(leftover.path, "could not be applied completely");
        } else if (!DeleteFile(leftover.path)) {
            // Applied once: recorded, so that the next start leaves it alone.
            keep(leftover.path, CPreferenceBackupFiles::MarkApplied(leftover.number, leftover.digest)
                                    ? "was applied but cannot be deleted"
                                    : "was applied but can neither be deleted nor marked as applied");
        }
    }
    return stayed;
}

/*
 * Reads the rip preferences from the player's key into a RipPreferences, putting the first-start
 * defaults in place of any value that is missing or of another registry type. ReadText and
 * ReadNumber give nullopt in both cases, so a missing key and a missing value are handled alike.
 * The folder comes from CDRecordPath or else the user's music folder. It is turned into a host
 * path and, when asked, created. prefs is written only after the folder steps succeed, so a
 * failing call leaves it untouched.
 */
#include "mediaengine/core/config/RipPreferenceReader.h"

#include "mediaengine/core/config/FirstStartPreferences.h"
#include "platform/files/KnownFolders.h"
#include "platform/files/Volumes.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <optional>

namespace {

const QString kPreferences = QStringLiteral("Software\\Microsoft\\MediaPlayer\\Preferences");

std::optional<QString> ReadText(HKEY key, const QString& name) {
    DWORD type = 0;
    DWORD size = 0;
    // The first query passes no buffer and only learns the size in bytes.
    if (RegQueryValueEx(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) {
        return std::nullopt;
    }
    QByteArray buffer(int(size) + 2, '\0');
    size = DWORD(buffer.size());
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    const auto* text = reinterpret_cast<const char16_t*>(buffer.constData());
    qsizetype length = 0;
    // The text stops at the first NUL or at the byte count halved, so a value stored with or
    // without its terminator reads the same: 6 bytes "ab\0" give length 2.
    while (length < qsizetype(size / 2) && text[length] != 0) {
        ++length;
    }
    return QString::fromUtf16(text, length);
}

std::optional<DWORD> ReadNumber(HKEY key, const QString& name) {
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD) {
        return std::nullopt;
    }
    return value;
}

} // namespace

HRESULT CRipPreferenceReader::Read(RipPreferences* prefs, bool create) {
    std::optional<QString> folder;
    std::optional<QString> detail;
    std::optional<QString> separator;
    std::optional<DWORD> rate;
    std::optional<DWORD> mp3;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kPreferences, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        folder = ReadText(key, QStringLiteral("CDRecordPath"));
        detail = ReadText(key, QStringLiteral("CDRecordFileDetail"));
        separator = ReadText(key, QStringLiteral("CDRecordFileSeparator"));
        rate = ReadNumber(key, QStringLiteral("MP3RecordRate"));
        mp3 = ReadNumber(key, QStringLiteral("CDRecordMP3"));
        RegCloseKey(key);
    }
    QString winFolder = folder.value_or(QString());
    // An empty CDRecordPath is treated like a missing one.
    if (winFolder.isEmpty()) {
        const HRESULT hr =
            SHGetFolderPath(nullptr, CSIDL_MYMUSIC | CSIDL_FLAG_CREATE, nullptr, 0, &winFolder);
        if (FAILED(hr)) {
            return hr;
        }
    }
    QString host;
    if (const LONG error = ToHostPath(winFolder, &host); error != ERROR_SUCCESS) {
        return HRESULT_FROM_WIN32(error);
    }
    // The player makes its rip folder when it is missing; one that cannot be made fails each track.
    if (create) {
        QDir().mkpath(host);
    }
    prefs->recordFolder = host;
    // This is the length of the Windows form of the folder, not of the host path.
    prefs->windowsFolderLength = int(winFolder.size());
    prefs->fileDetail = detail.value_or(CFirstStartPreferences::FileDetail());
    prefs->separator = separator.value_or(CFirstStartPreferences::Separator());
    // A rate of 0, a missing rate or one of another type all give 128000.
    prefs->bitrate = rate && *rate > 0 ? int(*rate) : CFirstStartPreferences::kMp3Rate;
    // Only exactly 1 selects MP3; a missing value or 2 gives false.
    prefs->mp3 = mp3 && *mp3 == 1;
    return S_OK;
}

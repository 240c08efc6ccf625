/*
 * Creates the player's preferences key under HKCU, filled with this engine's rip defaults, but
 * only when that key cannot be opened. WriteIfMissing first tries to open the key for reading and
 * returns at once if it exists. Otherwise it looks up the user's music folder, creates the key and
 * writes every value in one chain. FileDetail, Separator and kMp3Rate are the same defaults the
 * rip preference reader falls back to.
 */
#include "mediaengine/core/config/FirstStartPreferences.h"

#include "platform/files/KnownFolders.h"
#include "platform/registry/Registry.h"

namespace {

const QString kPreferences = QStringLiteral("Software\\Microsoft\\MediaPlayer\\Preferences");

bool SetDword(HKEY key, const char* name, DWORD value) {
    return RegSetValueEx(key, QLatin1String(name), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                         sizeof(value)) == ERROR_SUCCESS;
}

bool SetText(HKEY key, const char* name, const QString& text) {
    // The byte count covers the terminating NUL: "ab" is written as 6 bytes.
    return RegSetValueEx(key, QLatin1String(name), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.utf16()),
                         DWORD((text.size() + 1) * 2)) == ERROR_SUCCESS;
}

} // namespace

const QString& CFirstStartPreferences::FileDetail() {
    static const QString detail = QStringLiteral("*TrackNumber;*SongTitle;Artist;Album");
    return detail;
}

const QString& CFirstStartPreferences::Separator() {
    static const QString separator = QStringLiteral(" ");
    return separator;
}

bool CFirstStartPreferences::WriteIfMissing() {
    HKEY key = nullptr;
    // An existing key counts as success, whichever values it holds.
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kPreferences, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        RegCloseKey(key);
        return true;
    }
    QString music;
    // When the music folder cannot be found, CDRecordPath is left unwritten rather than set empty;
    // the reader then looks the folder up itself.
    if (FAILED(SHGetFolderPath(nullptr, CSIDL_MYMUSIC | CSIDL_FLAG_CREATE, nullptr, 0, &music))) {
        music.clear();
    }
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kPreferences, 0, QString(), REG_OPTION_NON_VOLATILE, KEY_WRITE,
                       nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // Each one present: a rate or a number left out would not be given back by a program that
    // borrowed the preferences, and a path left out would stay as that program set it.
    const bool ok =
        (music.isEmpty() || SetText(key, "CDRecordPath", music)) && SetDword(key, "ForceOnline", 0) &&
        SetDword(key, "CDRecordMode", 1) && SetDword(key, "CDRecordMP3", 1) &&
        SetDword(key, "CDRecordDRM", 0) && SetDword(key, "CDFirstCopyV10", 0) &&
        SetDword(key, "AutoCopyCD", 0) && SetDword(key, "AutoEjectCD", 0) &&
        SetDword(key, "MP3RecordRate", kMp3Rate) && SetDword(key, "WMARecordRate", kMp3Rate) &&
        SetText(key, "CDRecordFileDetail", FileDetail()) &&
        SetText(key, "CDRecordFileSeparator", Separator()) && SetDword(key, "SilentAcquisition", 0) &&
        SetDword(key, "MetadataRetrieval", 0) && SetDword(key, "AutoMetadataUpdate", 0) &&
        SetDword(key, "AutoRename", 0) && SetDword(key, "AutoOrganize", 0);
    // The chain stops at the first write that fails, and the result is then false.
    RegCloseKey(key);
    return ok;
}

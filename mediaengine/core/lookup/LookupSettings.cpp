/*
 * Builds the lookup settings from environment variables with built-in defaults, adds the user
 * agent and a checked CDDB email, and reads a per-user registry preference that can forbid going
 * online.
 */
#include "mediaengine/core/lookup/LookupSettings.h"

#include "platform/registry/Registry.h"

#include <QRegularExpression>
#include <QtGlobal>

#ifndef OLLIVANE_VERSION
// A build without a version still yields a user agent, ending in "/0".
#define OLLIVANE_VERSION "0"
#endif
// Where the service's operators can reach whoever ships this build; the packager sets it.
#ifndef OLLIVANE_MUSICBRAINZ_CONTACT
#define OLLIVANE_MUSICBRAINZ_CONTACT ""
#endif

namespace {

const QString kPreferences = QStringLiteral("Software\\Microsoft\\MediaPlayer\\Preferences");

// A variable that is unset or holds only blanks gives the fallback.
QString EnvironmentOr(const char* name, const QString& fallback) {
    const QString value = qEnvironmentVariable(name).trimmed();
    return value.isEmpty() ? fallback : value;
}

// True only when the value exists, is a REG_DWORD and is 0; a missing value, another type or a
// nonzero value does not forbid anything.
bool IsZero(HKEY key, const QString& name) {
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof(value);
    return RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
               ERROR_SUCCESS &&
           type == REG_DWORD && value == 0;
}

} // namespace

LookupSettings LookupSettings::FromEnvironment() {
    LookupSettings settings;
    settings.musicBrainzRoot =
        EnvironmentOr("OLLIVANE_MUSICBRAINZ_URL", QStringLiteral("https://musicbrainz.org"));
    while (settings.musicBrainzRoot.endsWith(QLatin1Char('/'))) {
        settings.musicBrainzRoot.chop(1);
    }
    settings.cddbUrl =
        EnvironmentOr("OLLIVANE_CDDB_URL", QStringLiteral("http://gnudb.gnudb.org/~cddb/cddb.cgi"));
    // MusicBrainz asks every client to name itself and a way to reach its makers.
    settings.userAgent =
        UserAgentFor(QString::fromLatin1(OLLIVANE_VERSION), QString::fromUtf8(OLLIVANE_MUSICBRAINZ_CONTACT));
    settings.cddbEmail = CheckedEmail(qEnvironmentVariable("OLLIVANE_CDDB_EMAIL"));
    return settings;
}

// The trimmed contact goes in parentheses after the name and version; a blank contact leaves only
// the name and version.
QString LookupSettings::UserAgentFor(const QString& version, const QString& contact) {
    const QString trimmed = contact.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Ollivane/%1").arg(version)
                             : QStringLiteral("Ollivane/%1 ( %2 )").arg(version, trimmed);
}

// Accepts only a plain local part of letters, digits, dots, underscores and hyphens, then an "@"
// and a domain with at least one dot; anything else, such as a "+" or an inner space, gives an
// empty string.
QString LookupSettings::CheckedEmail(const QString& address) {
    static const QRegularExpression plain(
        QStringLiteral("^[A-Za-z0-9._-]{1,64}@[A-Za-z0-9-]{1,63}(\\.[A-Za-z0-9-]{1,63})+$"));
    const QString trimmed = address.trimmed();
    return plain.match(trimmed).hasMatch() ? trimmed : QString();
}

bool LookupSettings::OnlineAllowed() {
    HKEY key = nullptr;
    // Without the preferences key the lookup may go online; either value set to DWORD 0 forbids
    // it.
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kPreferences, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return true;
    }
    const bool forbidden =
        IsZero(key, QStringLiteral("MetadataRetrieval")) || IsZero(key, QStringLiteral("ForceOnline"));
    RegCloseKey(key);
    return !forbidden;
}

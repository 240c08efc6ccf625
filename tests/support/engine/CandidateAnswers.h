#pragma once
// Metadata services for the tests of the user's choice among a disc's candidates: a MusicBrainz
// that knows every disc as one three-track release, one that knows none (with a CDDB that finds no
// match), and the answer hook that offers a second release beside the first, as the lookup does for
// a disc issued more than once.

#include "mediaengine/core/lookup/LookupResult.h"
#include "mediaengine/core/lookup/LookupSettings.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/MusicBrainzJson.h"

namespace candidate_answers {

inline const QString kAlbumA = QStringLiteral("見つけたアルバム");
inline const QString kArtistA = QStringLiteral("見つけた歌手");
inline const QStringList kTitlesA{QStringLiteral("見つけた一"), QStringLiteral("見つけた二"),
                                  QStringLiteral("見つけた三")};
inline const QString kAlbumB = QStringLiteral("別の盤");
inline const QString kArtistB = QStringLiteral("別の歌手");
inline const QStringList kTitlesB{QStringLiteral("別の一"), QStringLiteral("別の二"),
                                  QStringLiteral("別の三")};

inline HttpAnswer KnowsEveryDisc(const HttpRequest& request) {
    const QString id = request.path.section(QLatin1Char('/'), -1);
    return {200, MbAnswer(id, {{"rel-a", kAlbumA, kArtistA, "2000", "JP", "Jpan", id, kTitlesA}})};
}

inline HttpAnswer KnowsNoDisc(const HttpRequest& request) {
    if (request.path == QLatin1String("/~cddb/cddb.cgi")) {
        return {200, "202 No match for disc ID.\r\n"};
    }
    return {404, R"({"error":"Not Found"})"};
}

// Release A as the service answered, and release B of another country and year, disc 1 of 2.
inline void OfferTwoReleases(LookupResult& result) {
    if (result.outcome != LookupResult::Outcome::Found) {
        return;
    }
    DiscCandidate a;
    a.id = QStringLiteral("rel-a");
    a.country = QStringLiteral("JP");
    a.year = QStringLiteral("2000");
    a.names = result.names;
    DiscCandidate b;
    b.id = QStringLiteral("rel-b");
    b.country = QStringLiteral("US");
    b.year = QStringLiteral("2003");
    b.discNumber = 1;
    b.discCount = 2;
    b.names.album = kAlbumB;
    b.names.albumArtist = kArtistB;
    b.names.source = QStringLiteral("MusicBrainz release rel-b");
    for (const QString& title : kTitlesB) {
        b.names.tracks.append({title, kArtistB});
    }
    result.candidates = {a, b};
}

inline LookupSettings SettingsFor(const CLocalHttpServer& server) {
    LookupSettings settings = LookupSettings::FromEnvironment();
    settings.musicBrainzRoot = server.Root();
    settings.cddbUrl = server.Root() + QStringLiteral("/~cddb/cddb.cgi");
    settings.musicBrainzIntervalMs = 0;
    settings.timeoutMs = 5000;
    return settings;
}

} // namespace candidate_answers

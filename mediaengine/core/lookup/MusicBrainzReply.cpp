/*
 * Reads a MusicBrainz JSON answer into a MusicBrainzReply. Parse checks the document and sends an
 * answer that has no releases array but has a tracks array to StubOf. Otherwise it walks each
 * release's media and keeps those that pass the disc-id or format filter and have the disc's audio
 * track count, wrapping each in a Fit with its TOC distance, preference score and date. A stable
 * sort over those keys puts the chosen medium first, and its names and deciding keys become the
 * reply's names and reason.
 */
#include "mediaengine/core/lookup/MusicBrainzReply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

// A missing key or a value that is not a string reads as an empty string.
QString Text(const QJsonObject& object, const char* key) {
    return object.value(QLatin1String(key)).toString();
}

// "Artist A feat. Artist B": each credit's name and the phrase that joins it to the next.
QString Credit(const QJsonValue& value) {
    // A value that is not an array gives an empty credit, so callers can fall back to another one.
    QString text;
    for (const auto& part : value.toArray()) {
        const QJsonObject credit = part.toObject();
        QString name = Text(credit, "name");
        // An empty credited name falls back to the name of the credited artist itself.
        if (name.isEmpty()) {
            name = Text(credit.value(QLatin1String("artist")).toObject(), "name");
        }
        text += name + Text(credit, "joinphrase");
    }
    return DiscNames::Clean(text);
}

// A medium without a discs array never matches, so a disc-id lookup skips it.
bool HasDisc(const QJsonObject& medium, const QString& discId) {
    const QJsonArray discs = medium.value(QLatin1String("discs")).toArray();
    return std::any_of(discs.begin(), discs.end(),
                       [&](const QJsonValue& disc) { return Text(disc.toObject(), "id") == discId; });
}

// A medium none of whose discs can be compared comes after every one that can.
constexpr qint64 kUnknownDistance = LLONG_MAX;

// A sector address from the answer; whatever a server sends, within a range that sums safely.
qint64 Sector(const QJsonValue& value) {
    // A non-number reads as 0, and anything a billion or more either way becomes 1e9. For example,
    // 5e12 counts as 1e9, so one server value can add at most about a billion frames to a
    // distance.
    const double sector = value.toDouble();
    return sector > -1e9 && sector < 1e9 ? qint64(sector) : qint64(1e9);
}

// How far the closest of the medium's discs lies from this disc: the frames by which its track
// offsets and its length differ, summed.
qint64 TocDistance(const QJsonObject& medium, const DiscIds& disc) {
    // Stays kUnknownDistance when no disc of the medium has both this disc's number of offsets and
    // a numeric sectors value.
    qint64 best = kUnknownDistance;
    for (const auto& value : medium.value(QLatin1String("discs")).toArray()) {
        const QJsonObject entry = value.toObject();
        const QJsonArray offsets = entry.value(QLatin1String("offsets")).toArray();
        if (offsets.size() != disc.offsets.size() || !entry.value(QLatin1String("sectors")).isDouble()) {
            continue;
        }
        // Example: sectors 200010 against a lead-out of 200000 gives 10; offsets 150 and 20002
        // against 150 and 20000 add 0 and 2, for a distance of 12.
        qint64 distance = std::llabs(Sector(entry.value(QLatin1String("sectors"))) - disc.leadOut);
        for (qsizetype i = 0; i < offsets.size(); ++i) {
            distance += std::llabs(Sector(offsets.at(i)) - disc.offsets.at(i));
        }
        // When the medium has several discs, the closest one decides.
        best = std::min(best, distance);
    }
    return best;
}

// Uses the release's own country first. Otherwise it takes the first code of the first release
// event whose area carries ISO 3166-1 codes, and returns empty when there is none.
QString ReleaseCountry(const QJsonObject& release) {
    if (QString country = Text(release, "country"); !country.isEmpty()) {
        return country;
    }
    for (const auto& event : release.value(QLatin1String("release-events")).toArray()) {
        const QJsonArray codes = event.toObject()
                                     .value(QLatin1String("area"))
                                     .toObject()
                                     .value(QLatin1String("iso-3166-1-codes"))
                                     .toArray();
        if (!codes.isEmpty()) {
            return codes.first().toString();
        }
    }
    return QString();
}

// One medium that passed Parse's filters, with the keys the sort compares. Distance is 0 for every
// disc-id match, and dates compare as text, so "1998" sorts before "1998-05-01".
struct Fit {
    DiscCandidate candidate;
    qint64 distance = 0;
    int score = 0; // 2 for the user's country, 1 for the user's script
    QString date;  // "9999" when unknown, so it sorts last
};

// On a single-disc release the album stays the release title. On a release of several discs, the
// medium's own title wins, else DiscTitle gives e.g. "Album (Disc 2)", and the source gains " disc
// 2/3". Each track takes its own title, else the recording's; its artist comes from its own
// credit, then the recording's, then the album artist.
DiscNames NamesOf(const QJsonObject& release, const QJsonObject& medium, int discNumber, int discCount) {
    DiscNames names;
    names.album = DiscNames::Clean(Text(release, "title"));
    if (discCount > 1) {
        const QString own = DiscNames::Clean(Text(medium, "title"));
        names.album = own.isEmpty() ? MusicBrainzReply::DiscTitle(names.album, discNumber) : own;
    }
    names.albumArtist = Credit(release.value(QLatin1String("artist-credit")));
    names.source = QStringLiteral("MusicBrainz release %1").arg(Text(release, "id"));
    if (discCount > 1) {
        names.source += QStringLiteral(" disc %1/%2").arg(discNumber).arg(discCount);
    }
    for (const auto& value : medium.value(QLatin1String("tracks")).toArray()) {
        const QJsonObject track = value.toObject();
        const QJsonObject recording = track.value(QLatin1String("recording")).toObject();
        TrackNames one;
        one.title = DiscNames::Clean(Text(track, "title"));
        if (one.title.isEmpty()) {
            one.title = DiscNames::Clean(Text(recording, "title"));
        }
        one.artist = Credit(track.value(QLatin1String("artist-credit")));
        if (one.artist.isEmpty()) {
            one.artist = Credit(recording.value(QLatin1String("artist-credit")));
        }
        if (one.artist.isEmpty()) {
            one.artist = names.albumArtist;
        }
        names.tracks.append(one);
    }
    return names;
}

// A CD stub: {"id", "title", "artist", "track-count", "tracks": [{"title", "artist", "length"}]}.
MusicBrainzReply StubOf(const QJsonObject& root, const DiscIds& disc) {
    MusicBrainzReply reply;
    const QJsonArray tracks = root.value(QLatin1String("tracks")).toArray();
    if (tracks.size() != disc.audioTracks) {
        reply.outcome = MusicBrainzReply::Outcome::TrackCountDiffers;
        reply.reason = QStringLiteral("a CD stub of %1 tracks, the disc has %2")
                           .arg(tracks.size())
                           .arg(disc.audioTracks);
        return reply;
    }
    DiscCandidate candidate;
    candidate.match = DiscCandidate::Match::Stub;
    candidate.id = Text(root, "id");
    candidate.names.album = DiscNames::Clean(Text(root, "title"));
    candidate.names.albumArtist = DiscNames::Clean(Text(root, "artist"));
    candidate.names.source = QStringLiteral("MusicBrainz CD stub %1").arg(candidate.id);
    for (const auto& value : tracks) {
        const QJsonObject track = value.toObject();
        QString artist = DiscNames::Clean(Text(track, "artist"));
        candidate.names.tracks.append({DiscNames::Clean(Text(track, "title")),
                                       artist.isEmpty() ? candidate.names.albumArtist : artist});
    }
    reply.outcome = MusicBrainzReply::Outcome::Stub;
    reply.names = candidate.names;
    reply.candidates = {candidate};
    reply.reason = QStringLiteral("only a CD stub (\"%1\")").arg(candidate.names.album);
    return reply;
}

} // namespace

ReleasePreference ReleasePreference::FromLocale() {
    const QLocale locale = QLocale::system();
    // The JP/Jpan default also applies to the C locale, whatever territory it reports.
    if (locale.territory() == QLocale::AnyTerritory || locale.language() == QLocale::C) {
        return {QStringLiteral("JP"), QStringLiteral("Jpan")};
    }
    return {QLocale::territoryToCode(locale.territory()), QLocale::scriptToCode(locale.script())};
}

QString MusicBrainzReply::DiscTitle(const QString& album, int discNumber) {
    return DiscNames::Clean(QStringLiteral("%1 (Disc %2)").arg(album).arg(discNumber));
}

MusicBrainzReply MusicBrainzReply::Parse(const QByteArray& body, const DiscIds& disc, bool byId,
                                         const ReleasePreference& preference) {
    MusicBrainzReply reply;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // Unreadable JSON or a top-level array keeps the default outcome, Malformed, with the parser's
    // message as the reason.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        reply.reason = QStringLiteral("not a JSON object (%1)").arg(error.errorString());
        return reply;
    }
    const QJsonObject root = document.object();
    const QJsonValue releases = root.value(QLatin1String("releases"));
    // Without a releases array, the answer is a CD stub when it has a tracks array. It is
    // NotFound, with the server's error text as the reason, when it carries "error", and Malformed
    // otherwise.
    if (!releases.isArray()) {
        if (root.value(QLatin1String("tracks")).isArray()) {
            return StubOf(root, disc);
        }
        reply.outcome = root.contains(QLatin1String("error")) ? Outcome::NotFound : Outcome::Malformed;
        reply.reason =
            reply.outcome == Outcome::NotFound ? Text(root, "error") : QStringLiteral("no releases");
        return reply;
    }
    // A release lists a medium's audio tracks; a data track in front is only in its disc's TOC.
    const int trackCount = disc.audioTracks;
    std::vector<Fit> fits;
    int wrongCount = 0;
    for (const auto& value : releases.toArray()) {
        const QJsonObject release = value.toObject();
        const QJsonArray media = release.value(QLatin1String("media")).toArray();
        for (qsizetype m = 0; m < media.size(); ++m) {
            const QJsonObject medium = media.at(m).toObject();
            // By disc id, only media that list this disc id count, and the format filter below
            // does not apply to them.
            if (byId && !HasDisc(medium, disc.musicBrainz)) {
                continue;
            }
            const QString format = Text(medium, "format");
            // By TOC, a medium with a stated format is kept only if the format contains "CD"; a
            // medium with no format is kept.
            if (!byId && !format.isEmpty() && !format.contains(QLatin1String("CD"))) {
                continue;
            }
            // Media with the wrong number of tracks are counted, so an empty result can report
            // TrackCountDiffers rather than NotFound.
            if (medium.value(QLatin1String("tracks")).toArray().size() != trackCount) {
                ++wrongCount;
                continue;
            }
            Fit fit;
            fit.distance = byId ? 0 : TocDistance(medium, disc);
            const QString script =
                Text(release.value(QLatin1String("text-representation")).toObject(), "script");
            // Country weighs 2 and script 1, so a release of the user's country (2) outranks one
            // only in the user's script (1), and one with both scores 3. An empty preference never
            // matches.
            fit.score =
                (!preference.country.isEmpty() && ReleaseCountry(release) == preference.country ? 2 : 0) +
                (!preference.script.isEmpty() && script == preference.script ? 1 : 0);
            fit.date = Text(release, "date");
            if (fit.date.isEmpty()) {
                fit.date = QStringLiteral("9999");
            }
            DiscCandidate& candidate = fit.candidate;
            candidate.match = byId ? DiscCandidate::Match::DiscId : DiscCandidate::Match::Toc;
            candidate.id = Text(release, "id");
            candidate.country = ReleaseCountry(release);
            // Reads the raw date, so "1998-05-01" gives "1998", and a missing date gives an empty
            // year rather than "9999".
            candidate.year = Text(release, "date").left(4);
            // Counts every medium of the release, including those the filters above skipped.
            candidate.discCount = int(media.size());
            // A missing position defaults to the medium's place in the list, and a position
            // outside 1..99 falls back to it too; position 0 on the third medium gives disc 3.
            const int position = medium.value(QLatin1String("position")).toInt(int(m) + 1);
            candidate.discNumber = position > 0 && position <= 99 ? position : int(m) + 1;
            candidate.names = NamesOf(release, medium, candidate.discNumber, candidate.discCount);
            fits.push_back(fit);
        }
    }
    if (fits.empty()) {
        reply.outcome = wrongCount > 0 ? Outcome::TrackCountDiffers : Outcome::NotFound;
        reply.reason =
            wrongCount > 0
                ? QStringLiteral("%1 medium(s) found, none with %2 tracks").arg(wrongCount).arg(trackCount)
                : QStringLiteral("no release has this disc");
        return reply;
    }
    // Sorts by closest TOC, then higher score, then earlier date text, then release id and disc
    // number, so equal entries always come out in one order. Example with a JP/Jpan preference: at
    // distance 0, a JP release in Jpan dated 2001 (score 3) comes before an unmatched one dated
    // 1995 (score 0).
    std::stable_sort(fits.begin(), fits.end(), [](const Fit& a, const Fit& b) {
        if (a.distance != b.distance) {
            return a.distance < b.distance;
        }
        if (a.score != b.score) {
            return a.score > b.score;
        }
        if (a.date != b.date) {
            return a.date < b.date;
        }
        if (a.candidate.id != b.candidate.id) {
            return a.candidate.id < b.candidate.id;
        }
        return a.candidate.discNumber < b.candidate.discNumber;
    });
    // The candidates keep the sorted order, so the first is the one whose names the reply carries.
    for (const Fit& fit : fits) {
        reply.candidates << fit.candidate;
    }
    const Fit& best = fits.front();
    reply.outcome = Outcome::Found;
    reply.names = best.candidate.names;
    QStringList why;
    // A by-TOC reason names the distance, or says the TOC was not compared when the best medium
    // kept kUnknownDistance.
    if (!byId) {
        why << (best.distance == kUnknownDistance ? QStringLiteral("TOC not compared")
                                                  : QStringLiteral("TOC %1 frames off").arg(best.distance));
    }
    // Bit 2 of the score is the country match and bit 1 the script match.
    if (best.score & 2) {
        why << QStringLiteral("country %1").arg(preference.country);
    }
    if (best.score & 1) {
        why << QStringLiteral("script %1").arg(preference.script);
    }
    why << (best.date == QLatin1String("9999") ? QStringLiteral("no date")
                                               : QStringLiteral("dated %1").arg(best.date));
    if (best.candidate.discCount > 1) {
        why << QStringLiteral("disc %1 of %2").arg(best.candidate.discNumber).arg(best.candidate.discCount);
    }
    // Example: "release <id> of 3 (TOC 12 frames off, country JP, dated 2001, disc 2 of 2)",
    // followed by the ordering rule when more than one medium fitted.
    reply.reason = QStringLiteral("release %1 of %2 (%3)")
                       .arg(best.candidate.id)
                       .arg(fits.size())
                       .arg(why.join(QStringLiteral(", ")));
    if (fits.size() > 1) {
        reply.reason += byId ? QStringLiteral(": the user's country and script first, then the earliest")
                             : QStringLiteral(": the closest TOC first, then the user's country and script, "
                                              "then the earliest");
    }
    return reply;
}

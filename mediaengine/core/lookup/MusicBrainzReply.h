#pragma once
// The answer of MusicBrainz's web service (version 2, JSON) to a disc-id or TOC lookup with
// artist credits and recordings, read into names for the disc. A pure function of the bytes.
//
// Which medium: by a disc-id answer, the media that carry the disc id; by a TOC answer (which the
// server matched loosely), the media with the disc's track count, closest TOC first: each of the
// medium's discs' offsets and length against the disc's. Among equally close ones, a release of
// the user's country and script first, then the earliest (date, then id, so the choice never
// varies). A medium whose track count is not the disc's is never taken. A medium of a release of
// several discs is named apart: its own title, else the album with its disc number.
//
// A disc id only submitted as a CD stub answers with the stub: names entered for this very disc,
// but no release; the caller still asks by TOC.

#include "mediaengine/core/lookup/DiscCandidate.h"
#include "mediaengine/core/lookup/DiscIds.h"
#include "mediaengine/core/lookup/DiscNames.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct ReleasePreference {
    QString country; // ISO 3166-1, e.g. "JP"
    QString script;  // ISO 15924, e.g. "Jpan"
    // The system locale's; Japan and Japanese script where the locale names no country.
    static ReleasePreference FromLocale();
};

struct MusicBrainzReply {
    enum class Outcome { Found, Stub, NotFound, TrackCountDiffers, Malformed };
    Outcome outcome = Outcome::Malformed;
    DiscNames names;                 // the first candidate's
    QList<DiscCandidate> candidates; // every medium that fits (or the stub), the one taken first
    QString reason;                  // which release and why, or what was wrong

    // `byId`: the answer to a lookup of `disc.musicBrainz`; else to a lookup of its TOC.
    static MusicBrainzReply Parse(const QByteArray& body, const DiscIds& disc, bool byId,
                                  const ReleasePreference& preference);

    // "英会話ドリル (Disc 2)": the album of a release of several discs, for one of its discs.
    static QString DiscTitle(const QString& album, int discNumber);
};

#pragma once
// One answer a service gave for a disc, with where it came from and how sure it is, so that the
// user can see every candidate the lookup found and choose among them.

#include "mediaengine/core/lookup/DiscNames.h"

#include <QByteArray>
#include <QString>
#include <optional>

struct DiscCandidate {
    enum class Service { MusicBrainz, Cddb };
    // How the answer was matched to the disc, surest first; it decides how long it is kept.
    enum class Match { DiscId, Toc, Stub, CddbEntry };

    Service service = Service::MusicBrainz;
    Match match = Match::DiscId;
    QString id;         // MusicBrainz release id, or the CDDB entry as "category/discid"
    QString country;    // ISO 3166-1 code of the release; empty when unknown
    QString year;       // of the release; empty when unknown
    int discNumber = 0; // this disc's position in its release; 0 when unknown
    int discCount = 0;  // the release's number of discs; 0 when unknown
    DiscNames names;    // the names the disc gets from this candidate

    bool operator==(const DiscCandidate&) const = default;

    // The one form a candidate is kept in (the lookup's cache, the user's choice): a JSON object
    // naming its service and match. FromJson refuses anything else.
    QByteArray ToJson() const;
    static std::optional<DiscCandidate> FromJson(const QByteArray& json);
};

#include "mediaengine/core/lookup/DiscIds.h"

#include <QStringList>
#include <algorithm>
#include <discid/discid.h>
#include <iterator>
#include <memory>

namespace {

constexpr int kLeadIn = 150; // logical sector 0 is at 00:02:00

// libdiscid's ids of tracks first..last: `offsets` holds the lead-out at 0 and track n's address at n.
bool PutToc(int first, int last, const int (&offsets)[100], QString* musicBrainz, QString* cddb) {
    const std::unique_ptr<DiscId, void (*)(DiscId*)> disc(discid_new(), discid_free);
    // discid_put takes a mutable array it does not change.
    int copy[100];
    std::copy(std::begin(offsets), std::end(offsets), std::begin(copy));
    if (!disc || discid_put(disc.get(), first, last, copy) == 0) {
        return false;
    }
    *musicBrainz = QString::fromLatin1(discid_get_id(disc.get()));
    *cddb = QString::fromLatin1(discid_get_freedb_id(disc.get()));
    return true;
}

} // namespace

QString DiscIds::MusicBrainzToc() const {
    QStringList parts{QString::number(firstTrack), QString::number(lastTrack), QString::number(leadOut)};
    for (int offset : offsets) {
        parts << QString::number(offset);
    }
    return parts.join(QLatin1Char('+'));
}

QString DiscIds::CddbQueryArguments() const {
    QStringList parts{cddb, QString::number(cddbTrackCount)};
    for (int offset : cddbOffsets) {
        parts << QString::number(offset);
    }
    parts << QString::number(cddbSeconds);
    return parts.join(QLatin1Char(' '));
}

DiscIds DiscIds::Of(const DiscInfo& info) {
    DiscIds ids;
    const QList<DiscTrack>& tracks = info.tracks;
    if (tracks.isEmpty() || tracks.size() > 99) {
        return ids;
    }
    const int first = tracks.first().number;
    qsizetype lastAudio = -1;
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        // libdiscid places track n at offsets[n]: the numbers must run on without a hole.
        if (tracks[i].number != first + i || tracks[i].number > 99) {
            return ids;
        }
        if (tracks[i].audio) {
            lastAudio = i;
        }
    }
    if (first < 1 || lastAudio < 0) {
        return ids;
    }

    const DiscTrack& last = tracks.last();
    const int discEnd = last.firstSector + last.sectorCount;
    int all[100] = {};
    all[0] = discEnd + kLeadIn;
    for (const DiscTrack& track : tracks) {
        all[track.number] = track.firstSector + kLeadIn;
    }

    // A drive reading the first session of an enhanced CD ends the audio where that session ends;
    // a data track in the same session ends it only where it starts.
    int audioEnd = discEnd;
    if (lastAudio + 1 < tracks.size()) {
        const DiscTrack& audio = tracks[lastAudio];
        const int end = DiscTrack::EndBefore(tracks[lastAudio + 1]);
        audioEnd = end > audio.firstSector ? end : tracks[lastAudio + 1].firstSector;
    }
    int audioOnly[100] = {};
    audioOnly[0] = audioEnd + kLeadIn;
    const int lastNumber = tracks[lastAudio].number;
    for (int n = first; n <= lastNumber; ++n) {
        audioOnly[n] = all[n];
    }

    // The CDDB id of the audio alone and the MusicBrainz id of every track are ids of no database.
    QString musicBrainz;
    QString cddb;
    QString unused;
    if (!PutToc(first, lastNumber, audioOnly, &musicBrainz, &unused) ||
        !PutToc(first, last.number, all, &unused, &cddb)) {
        return ids;
    }
    ids.musicBrainz = musicBrainz;
    ids.cddb = cddb;
    ids.firstTrack = first;
    ids.lastTrack = lastNumber;
    ids.leadOut = audioOnly[0];
    for (int n = first; n <= lastNumber; ++n) {
        ids.offsets << audioOnly[n];
    }
    ids.cddbTrackCount = int(tracks.size());
    for (int n = first; n <= last.number; ++n) {
        ids.cddbOffsets << all[n];
    }
    ids.cddbSeconds = all[0] / 75;
    for (qsizetype i = 0; i <= lastAudio; ++i) {
        if (tracks[i].audio) {
            ++ids.audioTracks;
        } else if (ids.audioTracks == 0) {
            ++ids.dataTracksInFront;
        }
    }
    return ids;
}

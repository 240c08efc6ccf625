#pragma once
// The identifiers the metadata services know a disc by, computed from its table of contents with
// libdiscid: the MusicBrainz disc id, the CDDB (freedb) disc id and the forms of the TOC each
// service's query takes. The MusicBrainz id is the one libdiscid reads off a drive: from the disc's
// first track (a data track in front stays track 1) to its last audio track, ending with the audio
// session on an enhanced CD. The CDDB form counts every track of the disc.

#include "mediaengine/core/disc/DiscInfo.h"

#include <QList>
#include <QString>

struct DiscIds {
    QString musicBrainz; // 28 characters; empty when the TOC cannot make one
    QString cddb;        // 8 hexadecimal digits, over every track of the disc
    int firstTrack = 0;  // disc numbers of the disc's first track and of its last audio track
    int lastTrack = 0;
    int leadOut = 0;    // sector address (logical + 150) of the end of the last audio track
    QList<int> offsets; // sector addresses (logical + 150) of tracks firstTrack..lastTrack
    // The CDDB convention counts a data session's track after the audio (an enhanced CD) in the
    // id, the query's track count, its offsets and its length, as the database's entries were made.
    int cddbTrackCount = 0;
    QList<int> cddbOffsets;
    int cddbSeconds = 0;
    // The tracks a service names: the audio ones, after the data tracks in front of them.
    int audioTracks = 0;
    int dataTracksInFront = 0;

    bool IsValid() const { return !musicBrainz.isEmpty(); }
    int TrackCount() const { return int(offsets.size()); }
    // The "toc" parameter of a MusicBrainz TOC lookup: first+last+lead-out+offsets.
    QString MusicBrainzToc() const;
    // The arguments of a CDDB "query" command: id, track count, offsets, length in seconds.
    QString CddbQueryArguments() const;

    // Empty ids when the disc has no audio track or libdiscid refuses the layout.
    static DiscIds Of(const DiscInfo& info);
};

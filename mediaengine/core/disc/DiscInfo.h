#pragma once
// What the engine knows of a disc in a drive: its table of contents and the album data it carries
// (CD-Text or CUE TITLE/PERFORMER), already decoded to Unicode.

#include <QList>
#include <QString>

// Between two sessions a disc holds the first session's lead-out, the next one's lead-in and the
// pregap of its first track (90 + 60 + 2 seconds): sectors that no track owns and no drive reads.
inline constexpr int kSessionGapSectors = 11400;

struct DiscTrack {
    int number = 0;            // 1..99, as on the disc
    bool audio = true;         // a data track is listed but never ripped
    bool sessionStart = false; // begins a session after the first (an enhanced CD's data session)
    int firstSector = 0;       // logical sector address of the track's start, as on the disc
    int sectorCount = 0;       // 2352-byte audio frames, 75 per second
    QString title;             // empty when the disc carries none
    QString artist;            // empty when the disc carries none
    double Seconds() const { return sectorCount / 75.0; }
    // Where the track's own sectors end: at the next track's start, or a session gap before it when
    // that one begins a session.
    static int EndBefore(const DiscTrack& next) {
        return next.sessionStart ? next.firstSector - kSessionGapSectors : next.firstSector;
    }
};

struct DiscInfo {
    QString album;           // empty when the disc carries none
    QString artist;          // album artist; empty when the disc carries none
    QString toc;             // identifies the disc: same disc, same text
    QList<DiscTrack> tracks; // in disc order, data tracks included

    // Sets every track's length from the starts and the disc's lead-out: the last track of a session
    // ends at that session's end, not at the next session's first track.
    static void EndTracks(QList<DiscTrack>* tracks, int leadOut) {
        for (qsizetype i = 0; i < tracks->size(); ++i) {
            DiscTrack& track = (*tracks)[i];
            int end = leadOut;
            if (i + 1 < tracks->size()) {
                const DiscTrack& next = tracks->at(i + 1);
                end = DiscTrack::EndBefore(next) > track.firstSector ? DiscTrack::EndBefore(next)
                                                                     : next.firstSector;
            }
            track.sectorCount = end - track.firstSector;
        }
    }
};

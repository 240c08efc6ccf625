#pragma once
// The answers of a CDDB server over HTTP: to "cddb query" (the entries that match a disc) and to
// "cddb read" (one entry in the xmcd format). Pure functions of the bytes.
//
// An entry is UTF-8 when the server speaks protocol level 6; older entries are in a legacy
// character set, and some servers converted Latin-1 entries to UTF-8 twice. Each field is decoded
// on its own: UTF-8 when valid (a doubled conversion undone), else Shift_JIS (CP932) when it
// decodes cleanly, else ISO-8859-1; so one odd title cannot turn the whole entry into mojibake.

#include "mediaengine/core/lookup/DiscNames.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct CddbMatch {
    QString category; // letters only, so it can go into the read command as it is
    QString discId;   // 8 hexadecimal digits
    QString title;    // "artist / album", for the log
};

struct CddbReply {
    enum class Outcome { Found, NotFound, TrackCountDiffers, Malformed, ServerError };
    Outcome outcome = Outcome::Malformed;
    QList<CddbMatch> matches; // query: as the server listed them
    bool exact = false;       // query: the server called the matches exact (200, 210)
    DiscNames names;          // read: the audio tracks' names
    QList<int> offsets;       // read: the entry's track frame offsets; empty when it lists none
    int discSeconds = 0;      // read: the entry's disc length; 0 when it gives none
    QString year;             // read: DYEAR
    QString reason;

    static CddbReply ParseQuery(const QByteArray& body);
    // `audioTracks` is the disc's audio track count; an entry may also count its data tracks
    // (`allTracks`: an enhanced CD's after the audio, a mixed-mode disc's `dataInFront` before
    // it), whose titles are left out.
    static CddbReply ParseEntry(const QByteArray& body, int audioTracks, int allTracks, int dataInFront = 0);
    // Whether a read entry describes a disc with these offsets and length (the CDDB form, data
    // track included): every offset and the length within a couple of seconds. Ids collide, and
    // a server's inexact matches are guesses; the layout tells.
    bool Fits(const QList<int>& discOffsets, int discSeconds, QString* why) const;

    // One field's bytes as text, as described above.
    static QString DecodeField(const QByteArray& bytes);

    static constexpr int kOffsetToleranceFrames = 2 * 75;
    static constexpr int kLengthToleranceSeconds = 2;
};

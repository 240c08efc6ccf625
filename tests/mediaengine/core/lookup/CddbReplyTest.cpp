/*
 * Tests the CDDB reply parser on raw server bytes. ParseQuery turns a query answer into an outcome
 * and a list of category/id matches. ParseEntry reads one database entry into names, frame offsets
 * and disc length. DecodeField chooses each field's text encoding on its own, and Fits compares an
 * entry's layout with a disc's. The status code on the reply's first line decides which outcome
 * the cases below expect.
 */
#include "mediaengine/core/lookup/CddbReply.h"

#include <gtest/gtest.h>

namespace {
using Outcome = CddbReply::Outcome;

// Shift_JIS bytes, written out by hand from the code table.
const QByteArray kSjisDiscTitle =
    QByteArray::fromHex("445449544c453d89cc8ee8202f20835c955c8341838b836f83800a");
const QByteArray kSjisFirstTitles =
    QByteArray::fromHex("545449544c45303d8f7482cc95970a545449544c45313d96e996be82af82cc82a482bd0a");
const QByteArray kSjisAmeagari = QByteArray::fromHex("894a8fe382aa82e8"); // 雨上がり
} // namespace

// Each case pairs a query answer with its expected outcome and its expected matches, compared in
// the order the server listed them.
TEST(CddbReply, QueryStatuses) {
    struct Case {
        const char* name;
        QByteArray body;
        Outcome outcome;
        QStringList entries;
    };
    // In these cases, 200 carries its single match on the status line, while 210 and 211 list
    // matches on the following lines up to a lone "." (with CRLF or bare LF line ends). 202 means
    // NotFound, 403 and 409 mean ServerError, and an unknown 2xx code or a non-status line means
    // Malformed.
    const QList<Case> cases{
        {"exact match", "200 rock 1a03a503 Artist / Album\r\n", Outcome::Found, {"rock/1a03a503"}},
        {"exact matches listed",
         "210 Found exact matches, list follows (until terminating `.')\r\nmisc 1a03a503 A / B\r\n"
         "jazz 1a03a504 C / D\r\n.\r\n",
         Outcome::Found,
         {"misc/1a03a503", "jazz/1a03a504"}},
        {"inexact matches",
         "211 Found inexact matches, list follows (until terminating `.')\nsoundtrack 0a0b0c0d X / Y\n.\n",
         Outcome::Found,
         {"soundtrack/0a0b0c0d"}},
        {"no match", "202 No match for disc ID 1a03a503.\r\n", Outcome::NotFound, {}},
        {"server error", "403 Database entry is corrupt.\r\n", Outcome::ServerError, {}},
        {"no handshake", "409 No handshake.\r\n", Outcome::ServerError, {}},
        {"unknown status", "299 Whatever\r\n", Outcome::Malformed, {}},
        {"not a status line", "<html>hello</html>", Outcome::Malformed, {}},
        // Status lines shorter than a code: nothing may be read past their end.
        {"two digits", "21\n", Outcome::Malformed, {}},
        {"two digits without line end", "21", Outcome::Malformed, {}},
        {"one digit", "2\r\n", Outcome::Malformed, {}},
        {"a code and no words", "211\n.\n", Outcome::Malformed, {}},
        // A category or id that could smuggle words into the read command is not taken.
        {"match that is not one", "200 rock/../x 1a03a503 A / B\r\n", Outcome::Malformed, {}},
        {"empty", "", Outcome::Malformed, {}},
    };
    for (const Case& c : cases) {
        const CddbReply reply = CddbReply::ParseQuery(c.body);
        EXPECT_EQ(reply.outcome, c.outcome) << c.name;
        QStringList entries;
        for (const CddbMatch& match : reply.matches) {
            // Each match is flattened to "category/discId", so one list comparison checks both
            // fields and their order.
            entries << match.category + "/" + match.discId;
        }
        EXPECT_EQ(entries, c.entries) << c.name;
    }
}

// Repeated keys are joined in order (the two TTITLE0 lines give "Human Behaviour"), and the
// escaped \n in TTITLE1 comes out as a space. DTITLE is split at " / " into album artist and
// album. EXTD and PLAYORDER are present but empty.
TEST(CddbReply, EntryInUtf8WithContinuedLinesAndEscapes) {
    const QByteArray body =
        QStringLiteral("210 rock 1a03a503 CD database entry follows (until terminating `.')\r\n"
                       "# xmcd\r\n# Track frame offsets:\r\n#\t150\r\nDISCID=1a03a503\r\n"
                       "DTITLE=Björk / Début\r\nDYEAR=1993\r\nTTITLE0=Human \r\nTTITLE0=Behaviour\r\n"
                       "TTITLE1=Crying\\nNow\r\nTTITLE2=Venus as a Boy\r\nEXTD=\r\nPLAYORDER=\r\n.\r\n")
            .toUtf8();
    // The first count is the number of track names kept and the second the number of TTITLE
    // entries the entry must hold; the enhanced-CD test below passes 3 and 4.
    const CddbReply reply = CddbReply::ParseEntry(body, 3, 3);
    // The reason is streamed so that a failed parse shows why it failed.
    ASSERT_EQ(reply.outcome, Outcome::Found) << reply.reason.toStdString();
    EXPECT_EQ(reply.names.album, QStringLiteral("Début"));
    EXPECT_EQ(reply.names.albumArtist, QStringLiteral("Björk"));
    ASSERT_EQ(reply.names.tracks.size(), 3);
    EXPECT_EQ(reply.names.tracks[0].title, "Human Behaviour");
    EXPECT_EQ(reply.names.tracks[1].title, "Crying Now");
    // Track 2's title has no " / ", so its artist falls back to the album artist taken from
    // DTITLE.
    EXPECT_EQ(reply.names.tracks[2].artist, QStringLiteral("Björk"));
}

TEST(CddbReply, ShiftJisEntryReadsAsJapanese) {
    // "ソ" and "表" end in byte 0x5C, the backslash: the escapes must not cut them.
    const QByteArray body = "210 misc 1a03a503 CD database entry follows\n" + kSjisDiscTitle +
                            kSjisFirstTitles + "TTITLE2=" + kSjisAmeagari.left(4) +
                            "\nTTITLE2=" + kSjisAmeagari.mid(4) + "\n.\n";
    // The two TTITLE2 lines are joined into one title, as the last check expects.
    const CddbReply reply = CddbReply::ParseEntry(body, 3, 3);
    ASSERT_EQ(reply.outcome, Outcome::Found);
    EXPECT_EQ(reply.names.album, QStringLiteral("ソ表アルバム"));
    EXPECT_EQ(reply.names.albumArtist, QStringLiteral("歌手"));
    EXPECT_EQ(reply.names.tracks[0].title, QStringLiteral("春の風"));
    EXPECT_EQ(reply.names.tracks[2].title, QStringLiteral("雨上がり")); // split over two lines
}

// A track title containing " / " is split into the track's artist and title; a title without it
// stays whole.
TEST(CddbReply, CompilationTitlesNameTheirArtists) {
    const QByteArray body =
        "210 misc 1a03a503 entry\nDTITLE=Various / Hits\nTTITLE0=A / One\nTTITLE1=Two\n.\n";
    const CddbReply reply = CddbReply::ParseEntry(body, 2, 2);
    ASSERT_EQ(reply.outcome, Outcome::Found);
    EXPECT_EQ(reply.names.tracks[0].title, "One");
    EXPECT_EQ(reply.names.tracks[0].artist, "A");
    EXPECT_EQ(reply.names.tracks[1].title, "Two");
}

TEST(CddbReply, EntriesThatAreNotThisDisc) {
    struct Case {
        const char* name;
        QByteArray body;
        Outcome outcome;
    };
    // Every case is parsed with counts 3 and 3. The first case has only two titles. A 200 query
    // answer is not an entry at all, 401 maps to NotFound and 402 to ServerError. A status code
    // must be followed by a blank.
    const QList<Case> cases{
        {"fewer titles than tracks", "210 misc 1 entry\nDTITLE=A / B\nTTITLE0=x\nTTITLE1=y\n.\n",
         Outcome::TrackCountDiffers},
        {"no DTITLE", "210 misc 1 entry\nTTITLE0=x\n.\n", Outcome::Malformed},
        {"not found", "401 Specified CDDB entry not found.\n", Outcome::NotFound},
        {"server error", "402 Server error.\n", Outcome::ServerError},
        {"a query answer", "200 rock 1a03a503 A / B\n", Outcome::Malformed},
        {"a two-digit status line", "21\n", Outcome::Malformed},
        {"a status without a blank after it", "210x misc\nDTITLE=A / B\n.\n", Outcome::Malformed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CddbReply::ParseEntry(c.body, 3, 3).outcome, c.outcome) << c.name;
    }
}

TEST(CddbReply, EachFieldIsDecodedOnItsOwnAndDoubledUtf8IsUndone) {
    // The UTF-8 of ジャズ read as Windows-1252 and written as UTF-8 again.
    QByteArray doubled;
    // Bytes 0x82 and 0x83 are mapped to the characters Windows-1252 shows for them; every other
    // byte becomes the Latin-1 character with the same value.
    for (const char c : QStringLiteral("ジャズ").toUtf8()) {
        const auto byte = uchar(c);
        const QString shown = byte == 0x82   ? QStringLiteral("\u201a")
                              : byte == 0x83 ? QStringLiteral("\u0192")
                                             : QString(QChar(byte));
        // Re-encoding each shown character as UTF-8 yields the twice-encoded bytes that a server
        // would store.
        doubled += shown.toUtf8();
    }
    // One entry as old servers serve them: the disc's title in Shift_JIS, a title in Latin-1, one
    // in UTF-8, and two that were Latin-1 (or Windows-1252) converted to UTF-8 once too often.
    const QByteArray body = "210 misc 1a03a503 CD database entry follows\n" + kSjisDiscTitle +
                            "TTITLE0=Caf\xe9\nTTITLE1=D\xc3\xa9"
                            "but\nTTITLE2=Bj\xc3\x83\xc2\xb6rk\nTTITLE3=" +
                            doubled + "\n.\n";
    // Four titles for four tracks, each in a different encoding. The literal above breaks after
    // \xa9 because a C++ hex escape would otherwise swallow the following "b".
    const CddbReply reply = CddbReply::ParseEntry(body, 4, 4);
    ASSERT_EQ(reply.outcome, Outcome::Found) << reply.reason.toStdString();
    EXPECT_EQ(reply.names.album, QStringLiteral("ソ表アルバム"));
    EXPECT_EQ(reply.names.albumArtist, QStringLiteral("歌手"));
    QStringList titles;
    for (const TrackNames& track : reply.names.tracks) {
        titles << track.title;
    }
    // Each title decodes to its intended text whatever the encoding of its neighbours, so
    // encodings are judged field by field.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Café"), QStringLiteral("Début"), QStringLiteral("Björk"),
                                   QStringLiteral("ジャズ")}));
}

TEST(CddbReply, TextThatOnlyLooksDoubledStaysAsItIs) {
    struct Case {
        QByteArray bytes;
        QString text;
    };
    // Only a byte string whose undoubled form is itself valid UTF-8 counts as doubled. Plain
    // UTF-8, ASCII and Shift_JIS that is not UTF-8 each keep their first decoding.
    const QList<Case> cases{
        {"Bj\xc3\xb6rk", QStringLiteral("Björk")},           // plain UTF-8 above ASCII
        {"\xc3\x83 la carte", QStringLiteral("Ã la carte")}, // its Latin-1 bytes are no UTF-8
        {"ASCII only", QStringLiteral("ASCII only")},
        {"\x89\xcc", QStringLiteral("歌")}, // Shift_JIS
    };
    for (const Case& c : cases) {
        // The bytes are printed in hex so that a failure shows exactly which input it was.
        EXPECT_EQ(CddbReply::DecodeField(c.bytes), c.text) << c.bytes.toHex().toStdString();
    }
}

// The entry lists four offsets and four titles, the last of which names the data track. With
// counts 3 and 4, the parser keeps the first three names, while the offsets and the length still
// come from the "#" comment lines.
TEST(CddbReply, AnEnhancedCdsEntryCountsItsDataTrackWhoseTitleIsLeftOut) {
    const QByteArray body = "210 misc 2a03a504 entry\n# Track frame offsets:\n#\t150\n#\t20150\n#\t45150\n"
                            "#\t81550\n#\n# Disc length: 1300 seconds\n#\nDTITLE=A / B\nTTITLE0=one\n"
                            "TTITLE1=two\nTTITLE2=three\nTTITLE3=Data\n.\n";
    const CddbReply enhanced = CddbReply::ParseEntry(body, 3, 4);
    ASSERT_EQ(enhanced.outcome, Outcome::Found) << enhanced.reason.toStdString();
    ASSERT_EQ(enhanced.names.tracks.size(), 3);
    EXPECT_EQ(enhanced.names.tracks[2].title, "three");
    EXPECT_EQ(enhanced.offsets, (QList<int>{150, 20150, 45150, 81550}));
    EXPECT_EQ(enhanced.discSeconds, 1300);
    // A disc of three audio tracks and nothing else is not this entry.
    EXPECT_EQ(CddbReply::ParseEntry(body, 3, 3).outcome, Outcome::TrackCountDiffers);
}

// Fits compares offset counts, each offset, and the disc length against the entry's layout. At 75
// frames a second, the shifted pressing moves every track by 32 frames and adds 1 s, so it fits. A
// 225-frame (3 s) later track or a 60 s longer disc does not. A length of 0 skips the length
// check.
TEST(CddbReply, AnEntryFitsADiscWhoseLayoutIsItsOwnWithinTwoSeconds) {
    CddbReply entry;
    entry.offsets = {150, 20150, 45150};
    entry.discSeconds = 935;
    struct Case {
        const char* name;
        QList<int> offsets;
        int seconds;
        bool fits;
    };
    const QList<Case> cases{
        {"the same", {150, 20150, 45150}, 935, true},
        {"a pressing shifted a little", {182, 20182, 45182}, 936, true},
        {"a track three seconds later", {150, 20150, 45375}, 935, false},
        {"a disc a minute longer", {150, 20150, 45150}, 995, false},
        {"another number of tracks", {150, 20150}, 935, false},
        {"no length given", {150, 20150, 45150}, 0, true},
    };
    for (const Case& c : cases) {
        QString why;
        EXPECT_EQ(entry.Fits(c.offsets, c.seconds, &why), c.fits) << c.name;
        // A reason is given exactly when the disc does not fit, so every rejection explains
        // itself.
        EXPECT_EQ(why.isEmpty(), c.fits) << c.name << ": " << why.toStdString();
    }
}

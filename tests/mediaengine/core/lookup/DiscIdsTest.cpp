#include "mediaengine/core/lookup/DiscIds.h"

#include <discid/discid.h>
#include <gtest/gtest.h>

namespace {

DiscTrack Track(int number, int first, int count, bool audio = true) {
    DiscTrack track;
    track.number = number;
    track.firstSector = first;
    track.sectorCount = count;
    track.audio = audio;
    return track;
}

// Three audio tracks at logical sectors 0, 20000 and 45000, lead-out at 70000. The expected ids
// were computed apart from this code, from the published algorithms (SHA-1 of the TOC for
// MusicBrainz, digit sums and length for CDDB).
DiscInfo ThreeTracks() {
    DiscInfo info;
    info.tracks = {Track(1, 0, 20000), Track(2, 20000, 25000), Track(3, 45000, 25000)};
    return info;
}

} // namespace

TEST(DiscIds, FromTheTableOfContents) {
    const DiscIds ids = DiscIds::Of(ThreeTracks());
    EXPECT_EQ(ids.musicBrainz, "5GC2xPukEmCEOLJDB.a3MaCV0.Y-");
    EXPECT_EQ(ids.cddb, "1a03a503");
    EXPECT_EQ(ids.MusicBrainzToc(), "1+3+70150+150+20150+45150");
    EXPECT_EQ(ids.CddbQueryArguments(), "1a03a503 3 150 20150 45150 935");
}

TEST(DiscIds, AnEnhancedCdCountsItsAudioSessionOnly) {
    // The data track begins a second session a session gap after the audio's end: the MusicBrainz
    // ids are those of the audio alone, as a drive reading the first session sees them.
    DiscInfo info = ThreeTracks();
    info.tracks.append(Track(4, 81400, 30000, false));
    info.tracks[3].sessionStart = true;
    const DiscIds ids = DiscIds::Of(info);
    EXPECT_EQ(ids.musicBrainz, "5GC2xPukEmCEOLJDB.a3MaCV0.Y-");
    EXPECT_EQ(ids.MusicBrainzToc(), "1+3+70150+150+20150+45150");
    EXPECT_EQ(ids.TrackCount(), 3);
}

// Discs whose ids were published apart from this code: the MusicBrainz and CDDB ids a drive gives
// and the ones the services list (ARver's notes on data tracks, from libdiscid, EAC and the
// services). Starts are logical sectors (the published addresses less 150).
struct PublishedDisc {
    const char* name;
    QList<int> addresses; // published sector addresses (logical + 150), the lead-out last
    int dataTrack;        // 1-based index of the data track
    bool sessionStart;    // the data track begins a second session
    const char* musicBrainzId;
    const char* musicBrainzToc;
    const char* cddbArguments;
};

DiscInfo FromAddresses(const PublishedDisc& disc) {
    DiscInfo info;
    for (int i = 0; i + 1 < disc.addresses.size(); ++i) {
        DiscTrack track = Track(i + 1, disc.addresses[i] - 150, 0, i + 1 != disc.dataTrack);
        track.sessionStart = i + 1 == disc.dataTrack && disc.sessionStart;
        info.tracks.append(track);
    }
    DiscInfo::EndTracks(&info.tracks, disc.addresses.last() - 150);
    return info;
}

TEST(DiscIds, PublishedDiscsWithADataTrack) {
    const PublishedDisc discs[] = {
        // An enhanced CD: ten audio tracks, the data session after them. MusicBrainz lists it
        // under the first session's id; the CDDB database counts the data track and the disc's
        // whole length (9e11600b, where the audio alone would give 890e120a).
        {"enhanced",
         {150, 12767, 40487, 63225, 93410, 118115, 151865, 184340, 215260, 247455, 281735, 333801},
         11,
         true,
         "9AQWqQ0eCCwktwPPrIUIYkUw2Uo-",
         "1+10+270335+150+12767+40487+63225+93410+118115+151865+184340+215260+247455",
         "9e11600b 11 150 12767 40487 63225 93410 118115 151865 184340 215260 247455 281735 4450"},
        // A mixed-mode disc: the data track in front stays track 1, for both services.
        {"mixed mode",
         {150,    66728,  76502,  85963,  93760,  104048, 116066, 124743, 134206, 142916,
          151852, 160720, 169425, 178731, 188459, 196711, 206354, 214845, 223686, 225746,
          226384, 232668, 239447, 239931, 244989, 254264, 260066, 261222, 261674, 261976},
         1,
         false,
         nullptr,
         "1+29+261976+150+66728+76502+85963+93760+104048+116066+124743+134206+142916+151852+160720+"
         "169425+178731+188459+196711+206354+214845+223686+225746+226384+232668+239447+239931+"
         "244989+254264+260066+261222+261674",
         "af0da31d 29 150 66728 76502 85963 93760 104048 116066 124743 134206 142916 151852 160720 "
         "169425 178731 188459 196711 206354 214845 223686 225746 226384 232668 239447 239931 "
         "244989 254264 260066 261222 261674 3493"},
    };
    for (const PublishedDisc& disc : discs) {
        SCOPED_TRACE(disc.name);
        const DiscIds ids = DiscIds::Of(FromAddresses(disc));
        ASSERT_TRUE(ids.IsValid());
        if (disc.musicBrainzId != nullptr) {
            EXPECT_EQ(ids.musicBrainz, disc.musicBrainzId);
        }
        EXPECT_EQ(ids.MusicBrainzToc(), disc.musicBrainzToc);
        EXPECT_EQ(ids.CddbQueryArguments(), disc.cddbArguments);
        EXPECT_EQ(ids.cddb, QString::fromLatin1(disc.cddbArguments).left(8));
    }
}

TEST(DiscIds, TheMixedModeIdIsLibdiscidsForTheDiscFromTrackOne) {
    // libdiscid reading the drive puts the TOC from track 1 (the data track) on; the id of the same
    // numbers put through libdiscid directly is the one MusicBrainz has.
    DiscInfo info;
    info.tracks = {Track(1, 0, 4000, false), Track(2, 4000, 20000), Track(3, 24000, 16000)};
    int offsets[100] = {40150, 150, 4150, 24150};
    DiscId* reference = discid_new();
    ASSERT_NE(discid_put(reference, 1, 3, offsets), 0);
    const DiscIds ids = DiscIds::Of(info);
    EXPECT_EQ(ids.musicBrainz, QString::fromLatin1(discid_get_id(reference)));
    EXPECT_EQ(ids.cddb, QString::fromLatin1(discid_get_freedb_id(reference)));
    discid_free(reference);
    EXPECT_EQ(ids.MusicBrainzToc(), "1+3+40150+150+4150+24150");
}

TEST(DiscIds, ADataTrackWithoutASecondSessionEndsTheAudioWhereItStarts) {
    // An image that lists the data track right after the audio, with no session between: nothing
    // of the last audio track is cut off.
    DiscInfo info = ThreeTracks();
    info.tracks.append(Track(4, 70000, 30000, false));
    const DiscIds ids = DiscIds::Of(info);
    EXPECT_EQ(ids.MusicBrainzToc(), "1+3+70150+150+20150+45150");
    EXPECT_EQ(ids.musicBrainz, "5GC2xPukEmCEOLJDB.a3MaCV0.Y-");
    EXPECT_EQ(ids.CddbQueryArguments().section(QLatin1Char(' '), 1), "4 150 20150 45150 70150 1335");
}

TEST(DiscIds, NoAudioTracksGiveNoIds) {
    DiscInfo info;
    EXPECT_FALSE(DiscIds::Of(info).IsValid());
    info.tracks = {Track(1, 0, 30000, false)};
    EXPECT_FALSE(DiscIds::Of(info).IsValid());
}

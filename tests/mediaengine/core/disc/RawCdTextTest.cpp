// A Japanese disc's CD-Text as drives and Nero images give it: raw packs, read by our own pack
// reader whatever the source, so a title of odd length in a double-byte block stays with its track.
#include "mediaengine/core/disc/CdioDiscReader.h"
#include "mediaengine/core/disc/DiscReader.h"
#include "tests/mediaengine/core/disc/CdTextPacks.h"
#include "tests/support/TempDir.h"
#include "tests/support/engine/TestDiscImage.h"

#include <gtest/gtest.h>

namespace {

// Half-width characters among the kanji give titles of odd length: their terminator stands at an
// odd offset, where a reader stepping two bytes at a time misses it.
const QStringList kTitles = {
    QStringLiteral("ひだまりの記憶"), QStringLiteral("春の風"), QStringLiteral("道をたずねる?"),
    QStringLiteral("夜明けのうた"),   QStringLiteral("ABC"),    QStringLiteral("雨上がりの街")};

DiscInfo TracksNamedWrongly() {
    DiscInfo info;
    info.album = QStringLiteral("wrong album");
    for (int number = 1; number < kTitles.size(); ++number) {
        DiscTrack track;
        track.number = number;
        track.title = QStringLiteral("wrong %1").arg(number);
        track.artist = QStringLiteral("wrong artist");
        info.tracks.append(track);
    }
    return info;
}

} // namespace

TEST(RawCdText, ADrivesAnswerNamesEveryTrackRight) {
    ASSERT_EQ(ToCp932(kTitles[2]).size() % 2, 1);
    const QByteArray packs = JapaneseTitlePacks(kTitles);
    DiscInfo info = TracksNamedWrongly();
    ASSERT_TRUE(CCdioDiscReader::ApplyCdTextPacks(DriveReplyHeader(packs) + packs, &info));
    EXPECT_EQ(info.album, kTitles[0]);
    for (const DiscTrack& track : info.tracks) {
        EXPECT_EQ(track.title, kTitles[track.number]) << "track " << track.number;
        EXPECT_TRUE(track.artist.isEmpty()) << "the packs name no performer";
    }
}

TEST(RawCdText, DamagedOrMissingPacksLeaveTheNamesToTheOtherReading) {
    QByteArray damaged = JapaneseTitlePacks(kTitles);
    damaged[18 + 6] = char(damaged[18 + 6] ^ 0x20); // a byte of the second pack, its CRC unchanged
    for (const QByteArray& packs : {damaged, QByteArray()}) {
        DiscInfo info = TracksNamedWrongly();
        EXPECT_FALSE(CCdioDiscReader::ApplyCdTextPacks(packs, &info));
        EXPECT_EQ(info.album, QStringLiteral("wrong album"));
        EXPECT_EQ(info.tracks[1].title, QStringLiteral("wrong 2"));
    }
}

TEST(RawCdText, ANeroImageNamesEveryTrackRight) {
    // The image's CD-Text is one MS-JIS block; libcdio's Nero driver reads it but hands out no packs.
    CTempDir dir;
    TestDisc disc;
    disc.format = QStringLiteral("nrg");
    disc.album = kTitles[0];
    for (int i = 1; i < kTitles.size(); ++i) {
        disc.tracks.append(TestTrack{.seconds = 0.5, .title = kTitles[i]});
    }
    QString error;
    const QString image = CTestDiscImage::Make(dir.Path(), disc, &error);
    ASSERT_FALSE(image.isEmpty()) << error.toStdString();
    const auto reader = CDiscReader::Open(image, &error);
    ASSERT_TRUE(reader) << error.toStdString();
    const DiscInfo& info = reader->Info();
    EXPECT_EQ(info.album, kTitles[0]);
    ASSERT_EQ(info.tracks.size(), kTitles.size() - 1);
    for (const DiscTrack& track : info.tracks) {
        EXPECT_EQ(track.title, kTitles[track.number]) << "track " << track.number;
    }
}

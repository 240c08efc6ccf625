// A binary CD-Text file as a drive reads it from the lead-in: whole 18-byte packs with their CRC.
#include "mediaengine/core/disc/CdTextFile.h"
#include "tests/mediaengine/core/disc/CdTextPacks.h"

#include <QList>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

TEST(CdTextFile, EveryTitleOfADoubleByteBlockStaysWithItsTrack) {
    // Half-width characters among the double-byte ones give strings of odd length: "?" after the
    // kana, a whole title in ASCII. Each ends where its own terminator stands, wherever that is.
    const QStringList titles = {QStringLiteral("道の歌"),        QStringLiteral("春の風"),
                                QStringLiteral("道をたずねる?"), QStringLiteral("夜明けのうた"),
                                QStringLiteral("ABC"),           QStringLiteral("ｻｸﾗ 2"),
                                QStringLiteral("雨上がりの街")};
    ASSERT_EQ(ToCp932(titles[2]).size() % 2, 1);
    ASSERT_EQ(ToCp932(titles[4]).size() % 2, 1);
    const QByteArray packs = JapaneseTitlePacks(titles);
    // With and without the 4-byte header a drive's answer begins with.
    const QByteArray header = DriveReplyHeader(packs);
    for (const QByteArray& file : {packs, header + packs}) {
        CCdTextFile text;
        QString error;
        ASSERT_TRUE(text.Parse(file, true, &error)) << error.toStdString();
        EXPECT_EQ(text.Language(), 0x69);
        EXPECT_EQ(text.Album(), titles[0]);
        for (int track = 1; track < titles.size(); ++track) {
            EXPECT_EQ(text.Title(track), titles[track]) << "track " << track;
        }
        EXPECT_EQ(text.Title(int(titles.size())), QString()) << "no title beyond the last track";

        DiscInfo info;
        for (int number = 1; number < titles.size(); ++number) {
            info.tracks.append(DiscTrack{.number = number, .title = QStringLiteral("Track")});
        }
        text.ApplyTo(&info);
        EXPECT_EQ(info.album, titles[0]);
        for (const DiscTrack& track : info.tracks) {
            EXPECT_EQ(track.title, titles[track.number]) << "track " << track.number;
        }
    }
}

} // namespace

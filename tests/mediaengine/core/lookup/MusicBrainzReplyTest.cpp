/*
 * Checks how MusicBrainz reply bodies become names for a disc. The tests cover which outcome Parse
 * reports, which release and medium it picks, and the order of the candidates it lists. Parse
 * takes the body, the disc's ids, a flag that is true where the body answers a disc id lookup and
 * false for a TOC lookup, and the user's country and script. Bodies are built with MbAnswer,
 * MbReleaseJson and MbStub, so each case states only the releases it needs. The last test also
 * parses a CDDB entry for a mixed-mode disc, to show that both services leave out the data track
 * in front.
 */
#include "mediaengine/core/lookup/MusicBrainzReply.h"
#include "mediaengine/core/lookup/CddbReply.h"
#include "tests/mediaengine/core/lookup/ThreeTrackDisc.h"
#include "tests/support/MusicBrainzJson.h"

#include <gtest/gtest.h>

namespace {
const QString kId = QStringLiteral("5GC2xPukEmCEOLJDB.a3MaCV0.Y-");
// Country JP and script Jpan. A release matching both ranks ahead of an earlier release that does
// not.
const ReleasePreference kJapan{QStringLiteral("JP"), QStringLiteral("Jpan")};
const QStringList kTitles{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")};
using Outcome = MusicBrainzReply::Outcome;
// Every Parse call gets this three-audio-track disc, so any other track count is a mismatch.
DiscIds Disc() {
    return DiscIds::Of(ThreeTrackDisc()); // offsets 150, 20150, 45150; lead-out 70150
}
// Lists candidate ids in ranked order, adding "#n" for a disc of a set. The second disc of set-jp
// becomes set-jp#2, and a one-disc release keeps its bare id.
QStringList Ids(const MusicBrainzReply& reply) {
    QStringList ids;
    for (const DiscCandidate& c : reply.candidates) {
        ids << c.id + (c.discCount > 1 ? QStringLiteral("#%1").arg(c.discNumber) : QString());
    }
    return ids;
}
} // namespace

TEST(MusicBrainzReply, ExactDiscIdMatch) {
    const QByteArray body = MbAnswer(kId, {{"r1", QStringLiteral("アルバム"), QStringLiteral("歌手"),
                                            "2001-02-03", "JP", "Jpan", kId, kTitles}});
    const MusicBrainzReply reply = MusicBrainzReply::Parse(body, Disc(), true, kJapan);
    // The reason text is printed on failure because it says why Parse decided as it did.
    ASSERT_EQ(reply.outcome, Outcome::Found) << reply.reason.toStdString();
    EXPECT_EQ(reply.names.album, QStringLiteral("アルバム"));
    EXPECT_EQ(reply.names.albumArtist, QStringLiteral("歌手"));
    ASSERT_EQ(reply.names.tracks.size(), 3);
    EXPECT_EQ(reply.names.tracks[1].title, QStringLiteral("二"));
    EXPECT_EQ(reply.names.tracks[1].artist, QStringLiteral("歌手")); // the release's credit stands in
    EXPECT_EQ(reply.names.source, "MusicBrainz release r1");
}

TEST(MusicBrainzReply, SeveralReleasesTheUsersCountryAndScriptFirstThenTheEarliest) {
    struct Case {
        const char* name;
        QList<MbRelease> releases;
        ReleasePreference preference;
        QString chosen;
    };
    // The cases show the ranking: country and script matching the preference first, then the
    // earliest date, undated after dated, and the lower id on a tie. A release whose medium has
    // another disc id is not a candidate at all, even when it would rank first.
    const QList<Case> cases{
        {"the Japanese release beats an earlier foreign one",
         {{"us", "Album", "A", "1999", "US", "Latn", kId, kTitles},
          {"jp", "アルバム", "A", "2003", "JP", "Jpan", kId, kTitles}},
         kJapan,
         "jp"},
        {"the earliest of equal ones",
         {{"late", "X", "A", "2005-01-01", "JP", "Jpan", kId, kTitles},
          {"early", "X", "A", "2001-06-01", "JP", "Jpan", kId, kTitles}},
         kJapan,
         "early"},
        {"a release without date comes after dated ones",
         {{"nodate", "X", "A", "", "GB", "", kId, kTitles},
          {"dated", "X", "A", "2010", "GB", "", kId, kTitles}},
         kJapan,
         "dated"},
        {"the same date: the id decides, whatever the order",
         {{"b", "X", "A", "2001", "", "", kId, kTitles}, {"a", "X", "A", "2001", "", "", kId, kTitles}},
         kJapan,
         "a"},
        {"a release of another disc of the set is not this disc",
         {{"other", "X", "A", "1990", "JP", "Jpan", "otherdisc", kTitles},
          {"this", "X", "A", "2000", "", "", kId, kTitles}},
         kJapan,
         "this"},
    };
    for (const Case& c : cases) {
        const MusicBrainzReply reply =
            MusicBrainzReply::Parse(MbAnswer(kId, c.releases), Disc(), true, c.preference);
        ASSERT_EQ(reply.outcome, Outcome::Found) << c.name;
        // The chosen id must appear both in the source and in the reason text.
        EXPECT_EQ(reply.names.source, "MusicBrainz release " + c.chosen) << c.name;
        EXPECT_TRUE(reply.reason.contains(c.chosen)) << c.name << ": " << reply.reason.toStdString();
    }
}

TEST(MusicBrainzReply, TocAnswerMatchesByTrackCount) {
    const QByteArray body =
        MbAnswer(QString(), {{"four", "Four", "A", "1990", "", "", "", {"a", "b", "c", "d"}},
                             {"three", "Three", "A", "1995", "", "", "", kTitles}});
    // A TOC lookup has no disc id in the body, so the track count tells releases apart. The
    // four-track release is skipped although it is older.
    const MusicBrainzReply reply = MusicBrainzReply::Parse(body, Disc(), false, kJapan);
    ASSERT_EQ(reply.outcome, Outcome::Found);
    EXPECT_EQ(reply.names.album, "Three");
}

TEST(MusicBrainzReply, WhatIsNotAnAnswer) {
    // The same release with four titles, against the three-track disc.
    const QByteArray fourTracks = MbAnswer(kId, {{"r", "X", "A", "1990", "", "", kId, {"a", "b", "c", "d"}}});
    const QByteArray whole = MbAnswer(kId, {{"r", "X", "A", "1990", "", "", kId, kTitles}});
    struct Case {
        const char* name;
        QByteArray body;
        Outcome outcome;
    };
    // The service's error object and an empty release list both count as not found. Anything that
    // does not parse as an object with a releases array, including half of a valid body, is
    // malformed.
    const QList<Case> cases{
        {"track count differs", fourTracks, Outcome::TrackCountDiffers},
        {"no release", MbAnswer(kId, {}), Outcome::NotFound},
        {"the service's error object", R"({"error":"Not Found","help":"..."})", Outcome::NotFound},
        {"truncated", whole.left(whole.size() / 2), Outcome::Malformed},
        {"not JSON", "<html>503 Service Unavailable</html>", Outcome::Malformed},
        {"an array", "[1,2,3]", Outcome::Malformed},
        {"releases of the wrong type", R"({"releases":"none"})", Outcome::Malformed},
        {"empty", "", Outcome::Malformed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MusicBrainzReply::Parse(c.body, Disc(), true, kJapan).outcome, c.outcome) << c.name;
    }
}

TEST(MusicBrainzReply, NamesWithPathCharactersOrThreeHundredCharactersStaySafeText) {
    const QString slashes = QStringLiteral("AC/DC: \"Live\" \\ <1> | ../..");
    // 299 copies of あ followed by a newline make a 300-character title.
    const QString longTitle = QString(299, QChar(u'あ')) + QChar(u'\n');
    const QByteArray body =
        MbAnswer(kId, {{"r",
                        slashes,
                        "A",
                        "",
                        "",
                        "",
                        kId,
                        {longTitle, QStringLiteral("a\tb") + QChar(0) + QStringLiteral("c"), "x"}}});
    const MusicBrainzReply reply = MusicBrainzReply::Parse(body, Disc(), true, kJapan);
    ASSERT_EQ(reply.outcome, Outcome::Found);
    // Path characters stay: the rip and the card make their own paths safe.
    EXPECT_EQ(reply.names.album, slashes);
    // The expected title is kMaxLength copies of あ, so the newline is gone and the length is
    // capped.
    EXPECT_EQ(reply.names.tracks[0].title, QString(DiscNames::kMaxLength, QChar(u'あ')));
    // The tab and the NUL each become one space, so a, tab, b, NUL, c reads as "a b c".
    EXPECT_EQ(reply.names.tracks[1].title, "a b c");
}

TEST(MusicBrainzReply, AFuzzyTocAnswerTakesTheClosestMediumAndPrefersOnlyAmongEquallyClose) {
    // "near" differs from this disc only in the last offset, 45160 against 45150, which gives the
    // 10 frames in the reason. "far" is 250 and 750 frames off.
    const QList<int> near{150, 20150, 45160};
    const QList<int> far{150, 20400, 45900};
    const QStringList other{"x", "y", "z"};
    QJsonArray releases;
    // The server lists by closeness, a release with every one of its discs.
    releases.append(MbReleaseJson({"near-us", "Near", "A", "2005", "US", "Latn", "", kTitles, near, 70150}));
    releases.append(MbReleaseJson({"near-jp", "近い", "A", "2006", "JP", "Jpan", "", kTitles, near, 70150}));
    // The user's country and the earliest date, but its discs are further off; its second disc is
    // nearer than its first.
    releases.append(
        MbReleaseJson({"set-jp", "組", "A", "1999", "JP", "Jpan"},
                      {{"", "", "", "", "", "", "", other, far, 71000, "", 1},
                       {"", "", "", "", "", "", "", kTitles, {150, 20150, 45300}, 70150, "", 2}}));
    const MusicBrainzReply reply =
        MusicBrainzReply::Parse(MbAnswerOf(QString(), releases), Disc(), false, kJapan);
    ASSERT_EQ(reply.outcome, Outcome::Found) << reply.reason.toStdString();
    // Closeness ranks first, so the two near releases lead. Only between those two does the
    // JP/Jpan preference put near-jp ahead of the earlier near-us. set-jp comes after both
    // although it is earliest and Japanese; its disc 2 (150 frames off) ranks before its disc 1.
    EXPECT_EQ(Ids(reply), (QStringList{"near-jp", "near-us", "set-jp#2", "set-jp#1"}));
    EXPECT_EQ(reply.names.album, QStringLiteral("近い"));
    EXPECT_EQ(reply.candidates.first().match, DiscCandidate::Match::Toc);
    EXPECT_EQ(reply.candidates.first().country, "JP");
    EXPECT_EQ(reply.candidates.first().year, "2006");
    // A candidate from a set carries the album together with its disc number.
    EXPECT_EQ(reply.candidates[2].names.album, QStringLiteral("組 (Disc 2)"));
    EXPECT_TRUE(reply.reason.contains("10 frames off")) << reply.reason.toStdString();
}

TEST(MusicBrainzReply, EachDiscOfASetIsNamedApart) {
    const MbRelease set{"set", QStringLiteral("英会話ドリル"), "A", "2001", "JP", "Jpan"};
    struct Case {
        const char* name;
        QString secondTitle; // the medium's own title
        QString album;
    };
    // Without a title of its own a medium is named as the album plus " (Disc n)". With a title,
    // that title replaces the album.
    const QList<Case> cases{
        {"the album with the disc number", QString(), QStringLiteral("英会話ドリル (Disc 2)")},
        {"the medium's own title", QStringLiteral("応用編"), QStringLiteral("応用編")},
    };
    for (const Case& c : cases) {
        // Disc 1 has another disc id and disc 2 has this one, so only disc 2 becomes a candidate
        // and its titles are x, y and z.
        const QJsonArray releases{
            MbReleaseJson(set, {{"", "", "", "", "", "", "disc-one-id", {"a", "b", "c"}, {}, 0, QString(), 1},
                                {"", "", "", "", "", "", kId, {"x", "y", "z"}, {}, 0, c.secondTitle, 2}})};
        const MusicBrainzReply reply =
            MusicBrainzReply::Parse(MbAnswerOf(kId, releases), Disc(), true, kJapan);
        ASSERT_EQ(reply.outcome, Outcome::Found) << c.name;
        EXPECT_EQ(reply.names.album, c.album) << c.name;
        EXPECT_EQ(reply.names.tracks[0].title, "x") << c.name;
        ASSERT_EQ(reply.candidates.size(), 1) << c.name << ": only the medium with this disc id";
        EXPECT_EQ(reply.candidates[0].discNumber, 2);
        EXPECT_EQ(reply.candidates[0].discCount, 2);
    }
    // A release of one disc keeps its album as it is.
    const MusicBrainzReply single = MusicBrainzReply::Parse(
        MbAnswer(kId, {{"one", "Single", "A", "", "", "", kId, kTitles}}), Disc(), true, kJapan);
    EXPECT_EQ(single.names.album, "Single");
}

TEST(MusicBrainzReply, ACdStubNamesTheDiscWithoutARelease) {
    const MusicBrainzReply stub = MusicBrainzReply::Parse(
        MbStub(kId, QStringLiteral("スタブ"), QStringLiteral("歌手"), kTitles), Disc(), true, kJapan);
    ASSERT_EQ(stub.outcome, Outcome::Stub) << stub.reason.toStdString();
    EXPECT_EQ(stub.names.album, QStringLiteral("スタブ"));
    ASSERT_EQ(stub.names.tracks.size(), 3);
    EXPECT_EQ(stub.names.tracks[2].title, QStringLiteral("三"));
    EXPECT_EQ(stub.names.tracks[2].artist, QStringLiteral("歌手"))
        << "a track without artist takes the stub's";
    // A stub yields exactly one candidate, of match Stub.
    ASSERT_EQ(stub.candidates.size(), 1);
    EXPECT_EQ(stub.candidates[0].match, DiscCandidate::Match::Stub);

    // A four-title stub is refused against the three-track disc, just as a release would be.
    const MusicBrainzReply other =
        MusicBrainzReply::Parse(MbStub(kId, "X", "A", {"a", "b", "c", "d"}), Disc(), true, kJapan);
    EXPECT_EQ(other.outcome, Outcome::TrackCountDiffers);
}

TEST(MusicBrainzReply, AMixedModeDiscIsNamedByTheAudioTracksOfItsMedium) {
    // The data track in front is track 1 of the TOC and of the id, but a release lists the
    // medium's audio tracks only; the CDDB entry of the same disc titles the data track too.
    DiscInfo info;
    // Sectors 0 to 4000 hold the data track, then two audio tracks end at 24000 and 40000. Each
    // sectorCount is the gap to the next start.
    const int starts[] = {0, 4000, 24000, 40000};
    for (int i = 0; i < 3; ++i) {
        DiscTrack track;
        track.number = i + 1;
        // Only the first track is data, since audio is false just for i = 0.
        track.audio = i > 0;
        track.firstSector = starts[i];
        track.sectorCount = starts[i + 1] - starts[i];
        info.tracks.append(track);
    }
    const DiscIds ids = DiscIds::Of(info);
    ASSERT_TRUE(ids.IsValid());
    EXPECT_EQ(ids.audioTracks, 2);
    EXPECT_EQ(ids.dataTracksInFront, 1);
    const QStringList two{QStringLiteral("一"), QStringLiteral("二")};
    const MusicBrainzReply reply = MusicBrainzReply::Parse(
        MbAnswer(ids.musicBrainz, {{"r1", "Mixed", "A", "", "", "", ids.musicBrainz, two}}), ids, true,
        kJapan);
    ASSERT_EQ(reply.outcome, Outcome::Found) << reply.reason.toStdString();
    ASSERT_EQ(reply.names.tracks.size(), 2);
    EXPECT_EQ(reply.names.tracks[0].title, QStringLiteral("一"));

    // The entry titles all three TOC tracks, with TTITLE0 for the data track.
    const QByteArray entry = QStringLiteral("210 misc %1 entry follows\r\nDTITLE=A / Mixed\r\n"
                                            "TTITLE0=Data\r\nTTITLE1=一\r\nTTITLE2=二\r\n.\r\n")
                                 .arg(ids.cddb)
                                 .toUtf8();
    // ParseEntry gets the audio count, the CDDB track count and the data tracks in front, and its
    // names line up with the two audio tracks only.
    const CddbReply cddb =
        CddbReply::ParseEntry(entry, ids.audioTracks, ids.cddbTrackCount, ids.dataTracksInFront);
    ASSERT_EQ(cddb.outcome, CddbReply::Outcome::Found) << cddb.reason.toStdString();
    ASSERT_EQ(cddb.names.tracks.size(), 2);
    EXPECT_EQ(cddb.names.tracks[0].title, QStringLiteral("一"));
    EXPECT_EQ(cddb.names.tracks[1].title, QStringLiteral("二"));
}

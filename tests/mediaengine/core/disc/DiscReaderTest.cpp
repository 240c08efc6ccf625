// Opening CUE/BIN images through libcdio: table of contents, titles, audio, and what bad images do.
#include "mediaengine/core/disc/DiscReader.h"
#include "mediaengine/core/disc/CdioDiscReader.h"
#include "mediaengine/core/lookup/DiscIds.h"
#include "tests/support/TempDir.h"
#include "tests/support/engine/TestDiscImage.h"

#include <QFile>
#include <QList>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Bytes in one raw audio sector; a byte offset in an image is the sector number times this, so
// sector 140 starts at byte 329280.
constexpr int kSector = 2352;

// A file that cannot be opened gives an empty array, so a missing image compares as empty rather
// than stopping the test.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper returns only from the helper: the calling test goes on with the
// file unwritten and the failure recorded.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// At 75 sectors a second the tests expect 150, 112 and 75 sectors from these lengths; the third
// track has neither title nor performer.
TestDisc ThreeTracks(const QString& encoding) {
    TestDisc disc;
    disc.album = QStringLiteral("ソ表能アルバム");
    disc.artist = QStringLiteral("青空楽団");
    disc.encoding = encoding;
    disc.tracks = {{.seconds = 2, .title = QStringLiteral("一曲目")},
                   {.seconds = 1.5, .title = QStringLiteral("二曲目"), .performer = QStringLiteral("ゲスト")},
                   {.seconds = 1}};
    return disc;
}

// Both encodings must give the same titles and layout: the loop builds the same disc once in each.
TEST(DiscReader, ReadsLayoutAndJapaneseTitlesInUtf8AndShiftJis) {
    for (const QString& encoding : {QStringLiteral("utf-8"), QStringLiteral("shift_jis")}) {
        SCOPED_TRACE(encoding.toStdString());
        CTempDir dir;
        QString error;
        const QString cue = CTestDiscImage::Make(dir.Path(), ThreeTracks(encoding), &error);
        ASSERT_FALSE(cue.isEmpty()) << error.toStdString();
        const auto reader = CDiscReader::Open(cue, &error);
        ASSERT_TRUE(reader) << error.toStdString();
        const DiscInfo& info = reader->Info();
        EXPECT_EQ(info.album, QStringLiteral("ソ表能アルバム"));
        EXPECT_EQ(info.artist, QStringLiteral("青空楽団"));
        ASSERT_EQ(info.tracks.size(), 3);
        // Each start is the sum of the counts before it: 0, 150, and 150 + 112 = 262; the disc
        // ends at 337.
        const int starts[] = {0, 150, 262};
        const int counts[] = {150, 112, 75};
        const QString titles[] = {QStringLiteral("一曲目"), QStringLiteral("二曲目"), QString()};
        const QString artists[] = {QString(), QStringLiteral("ゲスト"), QString()};
        for (int i = 0; i < 3; ++i) {
            const DiscTrack& track = info.tracks[i];
            EXPECT_EQ(track.number, i + 1);
            EXPECT_TRUE(track.audio);
            EXPECT_EQ(track.firstSector, starts[i]);
            EXPECT_EQ(track.sectorCount, counts[i]);
            EXPECT_EQ(track.title, titles[i]);
            EXPECT_EQ(track.artist, artists[i]);
        }
        // 150 sectors at 75 a second make 2.0 seconds. In the TOC below, the starts 0, 150 and 262
        // and the lead-out 337 become 96, 12C, 19C and 1E7 once 150 is added.
        EXPECT_DOUBLE_EQ(info.tracks[0].Seconds(), 2.0);
        // Count, starts and lead-out, each as sector + 150 in hexadecimal.
        EXPECT_EQ(info.toc, QStringLiteral("3+96+12C+19C+1E7"));
    }
}

// Only track lengths are given, so album, artist and titles come back empty.
TEST(DiscReader, DiscWithoutAlbumDataHasEmptyTitles) {
    CTempDir dir;
    TestDisc disc;
    disc.tracks = {{.seconds = 1}, {.seconds = 1}};
    const auto reader = CDiscReader::Open(CTestDiscImage::Make(dir.Path(), disc), nullptr);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->Info().album.isEmpty());
    EXPECT_TRUE(reader->Info().artist.isEmpty());
    EXPECT_TRUE(reader->Info().tracks[0].title.isEmpty());
}

// a and b are both three seconds long with their tracks swapped, so only the start of track 2
// tells them apart; a written twice under other file names gives the same TOC.
TEST(DiscReader, TocTellsDiscsApartAndRecognisesTheSameDisc) {
    CTempDir dir;
    TestDisc a;
    a.tracks = {{.seconds = 1}, {.seconds = 2}};
    TestDisc b;
    b.tracks = {{.seconds = 2}, {.seconds = 1}};
    const auto first = CDiscReader::Open(CTestDiscImage::Make(dir.Path(), a, nullptr, "a"), nullptr);
    const auto again = CDiscReader::Open(CTestDiscImage::Make(dir.Path(), a, nullptr, "a2"), nullptr);
    const auto other = CDiscReader::Open(CTestDiscImage::Make(dir.Path(), b, nullptr, "b"), nullptr);
    ASSERT_TRUE(first && again && other);
    EXPECT_EQ(first->Info().toc, again->Info().toc);
    EXPECT_NE(first->Info().toc, other->Info().toc);
}

// An image is read directly in the product and through paranoia as a drive is; both must give the
// image's samples, little-endian, whichever byte order the image keeps.
struct ReadingCase {
    const char* name;
    CCdioDiscReader::ImageReading reading;
    bool bigEndianImage;
};
// Each reading mode meets each byte order, four cases in all.
const ReadingCase kReadings[] = {
    {"direct", CCdioDiscReader::ImageReading::Direct, false},
    {"through paranoia", CCdioDiscReader::ImageReading::Verified, false},
    {"direct, big-endian image", CCdioDiscReader::ImageReading::Direct, true},
    {"through paranoia, big-endian image", CCdioDiscReader::ImageReading::Verified, true},
};

// The image of ThreeTracks, or the same samples in a big-endian ("MOTOROLA") BIN.
QString MakeImage(const CTempDir& dir, bool bigEndian) {
    const QString cue = CTestDiscImage::Make(dir.Path(), ThreeTracks("utf-8"));
    if (!bigEndian) {
        return cue;
    }
    // Swapping each pair of bytes turns every 16-bit sample big-endian; the sheet then names the
    // swapped BIN with the MOTOROLA file type.
    QByteArray swapped = ReadFile(dir.File("disc.bin"));
    for (qsizetype i = 0; i + 1 < swapped.size(); i += 2) {
        std::swap(swapped[i], swapped[i + 1]);
    }
    WriteFile(dir.File("swapped.bin"), swapped);
    QByteArray sheet = ReadFile(cue);
    sheet.replace("FILE \"disc.bin\" BINARY", "FILE \"swapped.bin\" MOTOROLA");
    WriteFile(dir.File("swapped.cue"), sheet);
    // The swapped sheet is returned; disc.bin stays in the folder, untouched, as the reference.
    return dir.File("swapped.cue");
}

TEST(DiscReader, AudioSectorsAreTheImageBytes) {
    for (const ReadingCase& c : kReadings) {
        SCOPED_TRACE(c.name);
        CTempDir dir;
        const QString cue = MakeImage(dir, c.bigEndianImage);
        // The expected bytes are always the little-endian disc.bin, even when the reader opened
        // swapped.bin.
        const QByteArray bin = ReadFile(dir.File("disc.bin"));
        QString error;
        const auto reader = CCdioDiscReader::OpenImage(cue, &error, c.reading);
        ASSERT_TRUE(reader) << error.toStdString();
        QByteArray pcm;
        // Sequential reads, a read across a track boundary, a jump back, the very last sector.
        const QList<QPair<int, int>> reads = {{0, 40}, {40, 110}, {140, 30}, {5, 3}, {336, 1}};
        for (const auto& [first, count] : reads) {
            // ReadSectors replaces pcm's contents, so its size after each call is that read's
            // alone: count × 2352.
            ASSERT_TRUE(reader->ReadSectors(first, count, &pcm)) << first;
            ASSERT_EQ(pcm.size(), count * kSector);
            EXPECT_TRUE(pcm == bin.mid(first * kSector, count * kSector)) << "sectors from " << first;
        }
        // The synthesized audio is not silence, so the comparison means something.
        EXPECT_NE(bin.count('\0'), bin.size());

        // Sectors 330 to 339 run past sector 336; a failed read leaves pcm empty and sets
        // LastReadError, and a negative first sector is refused as well.
        EXPECT_FALSE(reader->ReadSectors(330, 10, &pcm)); // past the lead-out
        EXPECT_TRUE(pcm.isEmpty());
        EXPECT_FALSE(reader->LastReadError().isEmpty());
        EXPECT_FALSE(reader->ReadSectors(-1, 2, &pcm));
    }
    // What the product opens an image with.
    CTempDir dir;
    // CDiscReader::Open, given no reading mode, must give the same bytes as the direct and
    // verified readings above.
    const QString cue = MakeImage(dir, false);
    const auto reader = CDiscReader::Open(cue, nullptr);
    QByteArray pcm;
    ASSERT_TRUE(reader && reader->ReadSectors(10, 20, &pcm));
    EXPECT_TRUE(pcm == ReadFile(dir.File("disc.bin")).mid(10 * kSector, 20 * kSector));
}

TEST(DiscReader, SectorsLostWhileTheDiscIsOpenFailAsOnAScratchedDisc) {
    // The image loses its end after it was opened (a damaged copy, a medium failing under it):
    // the sectors that are gone fail with a reason naming the first of them, the ones before still
    // read, nothing hangs.
    CTempDir dir;
    const QString cue = MakeImage(dir, false);
    const auto reader = CDiscReader::Open(cue, nullptr);
    ASSERT_TRUE(reader);
    // 220 sectors remain: 100 to 149 lie inside them, 200 to 224 cross sector 220, which the error
    // names, 225 onward lie wholly past the cut, and sectors 0 to 24 still match the file.
    ASSERT_TRUE(QFile::resize(dir.File("disc.bin"), qint64(kSector) * 220));
    QByteArray pcm;
    EXPECT_TRUE(reader->ReadSectors(100, 50, &pcm));
    EXPECT_FALSE(reader->ReadSectors(200, 25, &pcm));
    EXPECT_EQ(reader->LastReadError(), QStringLiteral("sector 220 cannot be read"));
    EXPECT_TRUE(pcm.isEmpty());
    EXPECT_FALSE(reader->ReadSectors(225, 25, &pcm));
    EXPECT_TRUE(reader->ReadSectors(0, 25, &pcm)) << "what is left still reads";
    EXPECT_TRUE(pcm == ReadFile(dir.File("disc.bin")).left(25 * kSector));
}

TEST(DiscReader, DataTrackInTheMiddleIsListedButNotRead) {
    CTempDir dir;
    TestDisc disc;
    disc.tracks = {{.seconds = 1, .title = QStringLiteral("前")},
                   {.seconds = 1, .data = true},
                   {.seconds = 1, .title = QStringLiteral("後")}};
    QString error;
    const auto reader = CDiscReader::Open(CTestDiscImage::Make(dir.Path(), disc), &error);
    ASSERT_TRUE(reader) << error.toStdString();
    const DiscInfo& info = reader->Info();
    ASSERT_EQ(info.tracks.size(), 3);
    EXPECT_TRUE(info.tracks[0].audio);
    EXPECT_FALSE(info.tracks[1].audio);
    EXPECT_TRUE(info.tracks[2].audio);
    EXPECT_EQ(info.tracks[2].firstSector, 150);
    EXPECT_EQ(info.tracks[2].title, QStringLiteral("後"));
    // The data track holds sectors 75 to 149, so track 3 starts at 150; a read of 70 to 79 fails
    // because its last five sectors are data.
    QByteArray pcm;
    EXPECT_FALSE(reader->ReadSectors(75, 10, &pcm));
    EXPECT_FALSE(reader->ReadSectors(70, 10, &pcm)); // audio running into data
    EXPECT_TRUE(reader->ReadSectors(150, 75, &pcm));
    EXPECT_TRUE(pcm == ReadFile(dir.File("disc.bin")).mid(150 * kSector, 75 * kSector));
}

TEST(DiscReader, AnEnhancedCdsLastAudioTrackEndsWithItsSession) {
    // Two audio tracks, then the data session. The image holds no session gap: the data track lies
    // a session gap after the audio on the disc, and the last audio track keeps its own length,
    // whether libcdio reads the sheet (one BIN) or the sheet is laid out (one BIN per track).
    for (const bool split : {false, true}) {
        SCOPED_TRACE(split ? "one BIN per track" : "one BIN");
        CTempDir dir;
        TestDisc disc;
        disc.split = split;
        disc.tracks = {{.seconds = 2, .title = QStringLiteral("一曲目")},
                       {.seconds = 1, .title = QStringLiteral("二曲目")},
                       {.seconds = 3, .data = true, .session = true}};
        QString error;
        const auto reader = CDiscReader::Open(CTestDiscImage::Make(dir.Path(), disc), &error);
        ASSERT_TRUE(reader) << error.toStdString();
        const DiscInfo& info = reader->Info();
        ASSERT_EQ(info.tracks.size(), 3);
        EXPECT_EQ(info.tracks[1].firstSector, 150);
        // Track 2 keeps its own 75 sectors rather than running up to the data track.
        EXPECT_EQ(info.tracks[1].sectorCount, 75);
        EXPECT_EQ(info.tracks[1].Seconds(), 1.0);
        EXPECT_FALSE(info.tracks[1].sessionStart);
        // sessionStart marks only the data track, the first of the second session.
        EXPECT_TRUE(info.tracks[2].sessionStart);
        // The CDDB offset 11775 below, less its 150 and the 225 audio sectors, puts
        // kSessionGapSectors at 11400.
        EXPECT_EQ(info.tracks[2].firstSector, 225 + kSessionGapSectors);
        EXPECT_EQ(info.tracks[2].sectorCount, 225);
        // The MusicBrainz id ends with the audio session; the CDDB one counts the data session.
        const DiscIds ids = DiscIds::Of(info);
        // MusicBrainz: first track 1, last 2, lead-out 225 + 150 = 375, then offsets 150 and 300.
        // CDDB: three offsets, the third 11625 + 150 = 11775, and 160 seconds, as (11775 + 225) /
        // 75 = 160.
        EXPECT_EQ(ids.MusicBrainzToc(), "1+2+375+150+300");
        EXPECT_EQ(ids.CddbQueryArguments().section(QLatin1Char(' '), 1), "3 150 300 11775 160");

        // The last audio track reads as the image holds it, and not a sector past its end.
        const QByteArray image = split ? ReadFile(dir.File("disc-02.bin")) : ReadFile(dir.File("disc.bin"));
        QByteArray pcm;
        ASSERT_TRUE(reader->ReadSectors(150, 75, &pcm)) << reader->LastReadError().toStdString();
        EXPECT_TRUE(pcm == (split ? image : image.mid(150 * kSector, 75 * kSector)));
        // 76 sectors reach sector 225, the first of the session gap, which the image does not
        // hold.
        EXPECT_FALSE(reader->ReadSectors(150, 76, &pcm));
        EXPECT_FALSE(reader->ReadSectors(225, 75, &pcm)); // the session gap
    }
}

TEST(DiscReader, NinetyNineTracksOpenAHundredAreRefused) {
    CTempDir dir;
    TestDisc disc;
    // 99 tracks of 4 sectors each: track 99 starts at 98 × 4 = 392.
    for (int i = 0; i < 99; ++i) {
        disc.tracks.append(TestTrack{.sectors = 4, .title = QStringLiteral("曲%1").arg(i + 1)});
    }
    QString error;
    // The base names t99 and t100 keep both images side by side in one folder.
    const auto reader = CDiscReader::Open(CTestDiscImage::Make(dir.Path(), disc, &error, "t99"), &error);
    ASSERT_TRUE(reader) << error.toStdString();
    ASSERT_EQ(reader->Info().tracks.size(), 99);
    EXPECT_EQ(reader->Info().tracks[98].number, 99);
    EXPECT_EQ(reader->Info().tracks[98].firstSector, 98 * 4);
    EXPECT_EQ(reader->Info().tracks[98].title, QStringLiteral("曲99"));

    // A 100th track still makes an image; only Open refuses it, with an error that names the limit
    // of 99.
    disc.tracks.append(TestTrack{.sectors = 4});
    const QString cue = CTestDiscImage::Make(dir.Path(), disc, &error, "t100");
    ASSERT_FALSE(cue.isEmpty()) << error.toStdString();
    EXPECT_FALSE(CDiscReader::Open(cue, &error));
    EXPECT_TRUE(error.contains("99")) << error.toStdString();
}

TEST(DiscReader, FindsTheBinTheSheetNamesWhateverTheSheetIsCalled) {
    CTempDir dir;
    const QString cue = CTestDiscImage::Make(dir.Path(), ThreeTracks("utf-8"));
    // libcdio alone would look for "アルバム (初回盤).bin" and "upper.BIN".
    ASSERT_TRUE(QFile::copy(cue, dir.File("アルバム (初回盤).cue")));
    ASSERT_TRUE(QFile::copy(cue, dir.File("upper.CUE")));
    // Each copy keeps the sheet's text, which names disc.bin; the read of sectors 150 and 151
    // shows that BIN was found.
    for (const QString& name : {QStringLiteral("アルバム (初回盤).cue"), QStringLiteral("upper.CUE")}) {
        QString error;
        const auto reader = CDiscReader::Open(dir.File(name), &error);
        ASSERT_TRUE(reader) << error.toStdString();
        EXPECT_EQ(reader->Info().tracks.size(), 3);
        QByteArray pcm;
        EXPECT_TRUE(reader->ReadSectors(150, 2, &pcm));
    }
}

TEST(DiscReader, InvalidTitleBytesGiveTextNotACrash) {
    CTempDir dir;
    ASSERT_FALSE(CTestDiscImage::Make(dir.Path(), ThreeTracks("utf-8")).isEmpty());
    // Make is run only to write disc.bin; the sheet is then replaced by one whose album and
    // performer bytes are neither UTF-8 nor whole Shift_JIS and come back as Latin-1, while the
    // track title's bytes decode.
    WriteFile(dir.File("disc.cue"),
              QByteArray("TITLE \"\x80\xFF\xFE\"\r\nPERFORMER \"\x83\"\r\nFILE \"disc.bin\" BINARY\r\n"
                         "  TRACK 01 AUDIO\r\n    TITLE \"ok \x88\xEA\"\r\n    INDEX 01 00:00:00\r\n"));
    QString error;
    const auto reader = CDiscReader::Open(dir.File("disc.cue"), &error);
    ASSERT_TRUE(reader) << error.toStdString();
    EXPECT_EQ(reader->Info().album, QString::fromLatin1("\x80\xFF\xFE"));
    EXPECT_EQ(reader->Info().artist, QString::fromLatin1("\x83"));
    EXPECT_EQ(reader->Info().tracks[0].title, QStringLiteral("ok 一"));
}

struct BadImage {
    const char* name;
    QByteArray cue;      // written as bad.cue beside a good 3-track disc.bin; empty: no sheet written
    qint64 binSize = -1; // truncate disc.bin to this many bytes
    // The path handed to Open, relative to the case's folder; an empty one is passed as a null
    // QString.
    const char* source = "bad.cue";
    const char* reason = ""; // a part of the error text
};

TEST(DiscReader, BadImagesFailWithAReason) {
    const QByteArray header = "FILE \"disc.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n";
    // 00:03:00 puts track 2 at sector 225 while the short case keeps only 100 sectors of disc.bin;
    // in 00:99:99 the seconds pass 59 and the frames pass 74.
    const QList<BadImage> cases = {
        {"bin missing", "FILE \"gone.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n", -1,
         "bad.cue", "missing"},
        {"bin shorter than the last track's start", header + "  TRACK 02 AUDIO\r\n    INDEX 01 00:03:00\r\n",
         2352 * 100, "bad.cue", "short"},
        {"bin empty", header, 0, "bad.cue", "empty"},
        {"not a cue sheet", "hello\r\nthis is not a cue\r\n", -1, "bad.cue", "no image file"},
        {"binary file", QByteArray("\x00\x01\x02TRACK", 8), -1, "bad.cue", "binary"},
        {"no tracks", "FILE \"disc.bin\" BINARY\r\n", -1, "bad.cue", "no tracks"},
        {"track without index", "FILE \"disc.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n", -1, "bad.cue", "start"},
        {"index out of range", "FILE \"disc.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:99:99\r\n",
         -1, "bad.cue", "bad time"},
        {"starts going backwards",
         "FILE \"disc.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:03:00\r\n  TRACK 02 AUDIO\r\n    "
         "INDEX 01 "
         "00:01:00\r\n",
         -1, "bad.cue", "does not lie after"},
        {"tracks out of order",
         "FILE \"disc.bin\" BINARY\r\n  TRACK 02 AUDIO\r\n    INDEX 01 00:00:00\r\n  TRACK 01 AUDIO\r\n    "
         "INDEX 01 "
         "00:01:00\r\n",
         -1, "bad.cue", "track"},
        {"a second file no index lies in", header + "FILE \"disc.bin\" BINARY\r\n", -1, "bad.cue",
         "no INDEX lies"},
        {"raw sectors called a wave file",
         "FILE \"disc.bin\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n", -1, "bad.cue",
         "not a WAV or FLAC file"},
        {"track before file", "  TRACK 01 AUDIO\r\nFILE \"disc.bin\" BINARY\r\n    INDEX 01 00:00:00\r\n", -1,
         "bad.cue", "before"},
        {"no such file", "", -1, "nothing.cue", "does not exist"},
        {"the bin itself", "", -1, "disc.bin", "not a CUE"},
        {"a folder", "", -1, ".", "folder"},
        {"empty source", "", -1, "", "no disc"},
    };
    // One good image is made once; each case copies its disc.bin into a folder of its own, so a
    // truncation never reaches the next case.
    CTempDir original;
    ASSERT_FALSE(CTestDiscImage::Make(original.Path(), ThreeTracks("utf-8")).isEmpty());
    for (const BadImage& c : cases) {
        SCOPED_TRACE(c.name);
        CTempDir dir;
        ASSERT_TRUE(QFile::copy(original.File("disc.bin"), dir.File("disc.bin")));
        if (!c.cue.isEmpty()) {
            WriteFile(dir.File("bad.cue"), c.cue);
        }
        if (c.binSize >= 0) {
            ASSERT_TRUE(QFile::resize(dir.File("disc.bin"), c.binSize));
        }
        const QString source = QString::fromUtf8(c.source);
        QString error;
        // Every case must fail; for the "." source the path is the case's folder itself.
        EXPECT_FALSE(CDiscReader::Open(source.isEmpty() ? QString() : dir.File(source), &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason), Qt::CaseInsensitive)) << error.toStdString();
    }
}

TEST(DiscReader, BinEndingInsideTheLastTrackShortensIt) {
    // A sheet does not say how long its last track is: an image that ends early makes that track
    // shorter, and nothing reads past the image's end.
    CTempDir dir;
    const QString cue = CTestDiscImage::Make(dir.Path(), ThreeTracks("utf-8"));
    // 300 whole sectors and 100 bytes of a 301st: the partial sector does not count, so track 3,
    // from sector 262, keeps 300 − 262 = 38.
    ASSERT_TRUE(QFile::resize(dir.File("disc.bin"), 2352 * 300 + 100));
    QString error;
    const auto reader = CDiscReader::Open(cue, &error);
    ASSERT_TRUE(reader) << error.toStdString();
    EXPECT_EQ(reader->Info().tracks[2].sectorCount, 300 - 262);
    QByteArray pcm;
    EXPECT_TRUE(reader->ReadSectors(262, 38, &pcm));
    EXPECT_FALSE(reader->ReadSectors(262, 39, &pcm));
}

TEST(DiscReader, ThreadsCanOpenDiscsAtTheSameTime) {
    // The object model reads a disc on the UI thread while a rip opens it on its worker; libcdio's
    // CUE parser is not reentrant. A long sheet keeps the parsers busy long enough to collide.
    CTempDir dir;
    TestDisc disc;
    disc.album = QStringLiteral("ソ表能アルバム");
    for (int i = 0; i < 99; ++i) {
        disc.tracks.append(TestTrack{.sectors = 1, .title = QStringLiteral("曲%1").arg(i + 1)});
    }
    const QString cue = CTestDiscImage::Make(dir.Path(), disc);
    // Incremented from four threads at once, hence atomic; any open that fails or returns a wrong
    // track count, title or album adds one.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    // Four threads each open the 99-track sheet 30 times, 120 opens in all.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 30; ++i) {
                const auto reader = CDiscReader::Open(cue, nullptr);
                if (!reader || reader->Info().tracks.size() != 99 ||
                    reader->Info().tracks[98].title != "曲99" || reader->Info().album != "ソ表能アルバム") {
                    ++wrong;
                }
            }
        });
    }
    // All threads are joined before the check, so every one of the 120 opens has been counted.
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace

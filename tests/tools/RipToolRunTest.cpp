// ollivane-rip run as a user runs it: on small generated images, with its own registry hive and
// home folder, checking the exit code, the files and their tags, and what it prints.
#include "platform/registry/Registry.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/MusicBrainzJson.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <signal.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

namespace {

// Key under HKEY_CURRENT_USER holding the player's preferences; the preferences test writes its
// values here in the test's own hive file.
const QString kPreferences = QStringLiteral("Software\\Microsoft\\MediaPlayer\\Preferences");

struct RunResult {
    // Stays -1 when the process did not end normally, so a failed run cannot pass any exit-code
    // check.
    int exitCode = -1;
    QString out;
    QString err;
};

// What Look finds in one MP3: every field keeps its default when the file cannot be opened, and
// the tag texts stay empty when TagLib finds no ID3v2 tag.
struct Mp3Look {
    QByteArray head; // the first bytes of the file
    // True only when an MPEG frame sync starts right where the ID3v2 tag ends, with nothing in
    // between.
    bool frameAfterTag = false;
    int id3Version = 0;
    int bitrate = 0; // kbit/s of the first frame header
    QString title, artist, album, albumArtist, track, toc;
};

QString Q(const TagLib::String& text) {
    return QString::fromStdWString(text.toWString());
}

// Text of the first frame with the given ID, or empty when the tag has none; repeated frames after
// the first are not read.
QString Frame(TagLib::ID3v2::Tag* tag, const char* id) {
    const auto frames = tag->frameListMap()[id];
    return frames.isEmpty() ? QString() : Q(frames.front()->toString());
}

// An independent look at a file: its bytes for the tag header and the first MPEG frame sync, and
// TagLib for the text.
Mp3Look Look(const QString& path) {
    Mp3Look look;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return look;
    }
    const QByteArray data = file.readAll();
    look.head = data.left(10);
    // An ID3v2 header is 10 bytes: "ID3", major version, revision, flags and a four-byte size.
    if (data.startsWith("ID3") && data.size() > 10) {
        // Byte 3 is the major version, so an ID3v2.3 tag gives 3.
        look.id3Version = data[3];
        const auto b = [&data](int i) { return quint32(quint8(data[i]) & 0x7F); };
        // The size is syncsafe, seven bits per byte with the high bit dropped, and it leaves out
        // the 10-byte header. Example: size bytes 00 00 02 01 give 2*128 + 1 = 257, so the audio
        // starts at offset 267.
        const qsizetype end = 10 + qsizetype(b(6) << 21 | b(7) << 14 | b(8) << 7 | b(9));
        // A frame header starts with eleven set bits: 0xFF, then a byte whose top three bits are
        // set. end + 2 < size makes sure the third header byte, read for the bit rate, exists.
        look.frameAfterTag =
            end + 2 < data.size() && quint8(data[end]) == 0xFF && (quint8(data[end + 1]) & 0xE0) == 0xE0;
        if (look.frameAfterTag) {
            // MPEG-1 layer III rates by the header's bit-rate index.
            static const int kRates[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
            // The high four bits of the third header byte index the table; a byte 0x90 gives 0x90
            // >> 4 = 9, which is 128 kbit/s.
            look.bitrate = kRates[quint8(data[end + 2]) >> 4];
        }
    }
    // TagLib reads the file again on its own, so the tag texts are checked apart from the byte
    // checks above.
    TagLib::MPEG::File mpeg(QFile::encodeName(path).constData());
    if (TagLib::ID3v2::Tag* tag = mpeg.isValid() ? mpeg.ID3v2Tag() : nullptr) {
        look.title = Frame(tag, "TIT2");
        look.artist = Frame(tag, "TPE1");
        look.album = Frame(tag, "TALB");
        look.albumArtist = Frame(tag, "TPE2");
        look.track = Frame(tag, "TRCK");
        // The TOC sits in a user text frame described as "TOC"; its first field is that
        // description, so the value is the second field.
        if (auto* toc = TagLib::ID3v2::UserTextIdentificationFrame::find(tag, "TOC")) {
            look.toc = toc->fieldList().size() >= 2 ? Q(toc->fieldList()[1]) : QString();
        }
    }
    return look;
}

// Each test gets a fresh scratch folder holding a home folder, two registry hive files and the
// output folder, and runs the tool with HOME and the hive variables pointing into it.
class RipToolRun : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(m_home());
        m_env = QProcessEnvironment::systemEnvironment();
        // XDG_ variables are removed so that folder lookups fall back to HOME, which points into
        // the scratch folder.
        for (const QString& key : m_env.keys()) {
            if (key.startsWith(QLatin1String("XDG_"))) {
                m_env.remove(key);
            }
        }
        m_env.insert(QStringLiteral("HOME"), m_home());
        m_env.insert(QStringLiteral("OLLIVANE_HKCU_HIVE"), HkcuHive());
        m_env.insert(QStringLiteral("OLLIVANE_HKLM_HIVE"), m_dir.File(QStringLiteral("HKLM.reg")));
    }

    // Only the home folder is made in SetUp; the output folder is left to the tool, so the refusal
    // test can check that it made none.
    QString m_home() const { return m_dir.File(QStringLiteral("home")); }
    QString HkcuHive() const { return m_dir.File(QStringLiteral("HKCU.reg")); }
    QString Out() const { return m_dir.File(QStringLiteral("out")); }

    // Writes <scratch>/<name>.cue and .bin with make-disc-image.
    QString Image(const QStringList& arguments, const QString& name = QStringLiteral("disc")) {
        const QString cue = m_dir.File(name + QStringLiteral(".cue"));
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        // make-disc-image takes the cue path first and then the options that describe tracks and
        // names; the BIN (or audio file) goes beside the cue.
        process.start(QStringLiteral("python3"),
                      QStringList{QStringLiteral(OLLIVANE_SOURCE_DIR "/scripts/make-disc-image"), cue} +
                          arguments);
        // A failure is recorded but the cue path is still returned, so the test goes on and fails
        // again at the run that uses it.
        const bool ok = process.waitForFinished(60000) && process.exitCode() == 0;
        EXPECT_TRUE(ok) << process.readAll().toStdString();
        return cue;
    }

    // The three-track disc of most tests: Japanese album, artist and titles, one guest artist.
    QString JapaneseDisc() {
        return Image({QStringLiteral("--album"), QStringLiteral("ひだまりの記憶"), QStringLiteral("--artist"),
                      QStringLiteral("青空楽団"), QStringLiteral("--track"), QStringLiteral("2"),
                      QStringLiteral("--title"), QStringLiteral("春の風"), QStringLiteral("--track"),
                      QStringLiteral("1.5"), QStringLiteral("--title"), QStringLiteral("夜明けのうた"),
                      QStringLiteral("--performer"), QStringLiteral("ゲスト歌手"), QStringLiteral("--track"),
                      QStringLiteral("1"), QStringLiteral("--title"), QStringLiteral("雨上がりの街")});
    }

    void Start(QProcess* process, const QStringList& arguments) {
        // m_env is read at each start, so a test may add variables to it, as the server test does,
        // before calling Run.
        process->setProcessEnvironment(m_env);
        process->start(QStringLiteral(OLLIVANE_RIP_TOOL), arguments);
        // ASSERT in a helper only returns from the helper; the caller carries on with a process
        // that did not start.
        ASSERT_TRUE(process->waitForStarted(10000));
    }

    RunResult Run(const QStringList& arguments) {
        QProcess process;
        Start(&process, arguments);
        RunResult result;
        // A crash or timeout is a test failure; the process is killed and waited for so none is
        // left running, and the result keeps exitCode -1.
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
            ADD_FAILURE() << "ollivane-rip did not end normally";
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.exitCode = process.exitCode();
        // Both streams are read only after the process ends and kept apart, so tests can check
        // that errors go to stderr alone.
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    // Every file below `folder`, relative to it, sorted.
    static QStringList FilesBelow(const QString& folder) {
        QStringList files;
        // Hidden and system files are listed too, so a leftover partial or temporary file would
        // show up.
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files << QDir(folder).relativeFilePath(it.next());
        }
        // Sorted so that lists compare the same whatever order the directory gives; the relative
        // paths use "/".
        files.sort();
        return files;
    }

    CTempDir m_dir;
    QProcessEnvironment m_env;
};

} // namespace

TEST_F(RipToolRun, RipsAGeneratedImageIntoArtistAndAlbumFolders) {
    const QString cue = JapaneseDisc();
    // Just the image and the output folder: names come from the album data on the disc and the
    // other settings from the defaults.
    const RunResult run = Run({cue, Out()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString() << run.out.toStdString();

    const QString album = QStringLiteral("青空楽団/ひだまりの記憶/");
    // Artist and album become folders, and with no naming preference each file is the two-digit
    // track number, a space and the title.
    ASSERT_EQ(FilesBelow(Out()), (QStringList{album + QStringLiteral("01 春の風.mp3"),
                                              album + QStringLiteral("02 夜明けのうた.mp3"),
                                              album + QStringLiteral("03 雨上がりの街.mp3")}));
    const QString titles[] = {QStringLiteral("春の風"), QStringLiteral("夜明けのうた"),
                              QStringLiteral("雨上がりの街")};
    for (int i = 0; i < 3; ++i) {
        // FilesBelow is sorted and the track number leads each name, so index i is track i + 1.
        const QString path = QDir(Out()).filePath(FilesBelow(Out())[i]);
        SCOPED_TRACE(path.toStdString());
        EXPECT_GT(QFileInfo(path).size(), 10000); // 1-2 s at 128 kbit/s
        const Mp3Look look = Look(path);
        EXPECT_EQ(look.id3Version, 3);
        EXPECT_TRUE(look.frameAfterTag);
        EXPECT_EQ(look.bitrate, 128);
        EXPECT_EQ(look.title, titles[i]);
        // Track 2 has its own performer, which goes into its artist frame while the album artist
        // stays the album's.
        EXPECT_EQ(look.artist, i == 1 ? QStringLiteral("ゲスト歌手") : QStringLiteral("青空楽団"));
        EXPECT_EQ(look.album, QStringLiteral("ひだまりの記憶"));
        EXPECT_EQ(look.albumArtist, QStringLiteral("青空楽団"));
        // Only the part before any "/" is compared, so "2" and "2/3" both pass.
        EXPECT_EQ(look.track.section(QLatin1Char('/'), 0, 0), QString::number(i + 1));
        EXPECT_FALSE(look.toc.isEmpty()); // as a rip from the window tags it
    }

    // Into a pipe: a line per track start and finish, then the summary.
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One names line, a started and a ripped line for each of three tracks, and the summary: 1 + 6
    // + 1 = 8.
    ASSERT_EQ(lines.size(), 8) << run.out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("names: from the disc"));
    EXPECT_EQ(lines[1], QStringLiteral("[1/3] track 1 started: 春の風"));
    // The ripped line names the file by its full path under the output folder.
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("[1/3] track 1 ripped: ") + QDir(Out()).filePath(album)));
    EXPECT_EQ(lines[5], QStringLiteral("[3/3] track 3 started: 雨上がりの街"));
    EXPECT_TRUE(lines[7].startsWith(QStringLiteral("done: 3 of 3 tracks ripped, 0 failed; ")));
    EXPECT_TRUE(lines[7].endsWith(QStringLiteral("x real time)")));
    // Output to a pipe holds plain lines only, with no carriage return anywhere.
    EXPECT_FALSE(run.out.contains(QLatin1Char('\r')));
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

TEST_F(RipToolRun, FollowsThePlayersPreferencesButWritesIntoOutdir) {
    {
        // The player's preferences: another rate, naming and rip folder.
        CRegistry registry(HkcuHive(), QString());
        // 192000 is bits per second; the file check below expects 192 kbit/s.
        registry.SetDword(HKEY_CURRENT_USER, kPreferences, QStringLiteral("MP3RecordRate"), 192000);
        // Only the fields marked with * show in the expected names, in this order and joined by
        // the separator below: title, then two-digit track number, as in 夜明けのうた-02; Artist is
        // unmarked and does not appear.
        registry.SetString(HKEY_CURRENT_USER, kPreferences, QStringLiteral("CDRecordFileDetail"),
                           QStringLiteral("*SongTitle;*TrackNumber;Artist"));
        registry.SetString(HKEY_CURRENT_USER, kPreferences, QStringLiteral("CDRecordFileSeparator"),
                           QStringLiteral("-"));
        registry.SetString(HKEY_CURRENT_USER, kPreferences, QStringLiteral("CDRecordPath"),
                           QStringLiteral("C:\\Rips"));
    }
    const QString cue = JapaneseDisc();
    // --tracks 2-3 rips tracks 2 and 3 only, so two files are expected.
    RunResult run = Run({QStringLiteral("--tracks"), QStringLiteral("2-3"), cue, Out()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString album = QStringLiteral("青空楽団/ひだまりの記憶/");
    ASSERT_EQ(FilesBelow(Out()), (QStringList{album + QStringLiteral("夜明けのうた-02.mp3"),
                                              album + QStringLiteral("雨上がりの街-03.mp3")}));
    EXPECT_EQ(Look(QDir(Out()).filePath(album + QStringLiteral("夜明けのうた-02.mp3"))).bitrate, 192);
    // The rip-folder preference is not followed: the check is that nothing appears under
    // home/Rips.
    EXPECT_TRUE(FilesBelow(m_dir.File(QStringLiteral("home/Rips"))).isEmpty());

    // --bitrate wins over the preference; one encoder gives the same files.
    QDir(Out()).removeRecursively();
    // --bitrate 96 overrides the 192000 preference, and --encoders 1 must give the same names as
    // the default.
    run = Run({QStringLiteral("--bitrate"), QStringLiteral("96"), QStringLiteral("--encoders"),
               QStringLiteral("1"), QStringLiteral("--tracks"), QStringLiteral("1"), cue, Out()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_EQ(FilesBelow(Out()), QStringList{album + QStringLiteral("春の風-01.mp3")});
    EXPECT_EQ(Look(QDir(Out()).filePath(album + QStringLiteral("春の風-01.mp3"))).bitrate, 96);
}

TEST_F(RipToolRun, NamesADiscWithoutAlbumDataAsTheWindowDoes) {
    // A data track is skipped; an untitled audio track is named by its number on the disc, as the
    // file name numbers it, whether the data track lies between the audio or in front of it.
    const struct {
        const char* name;
        QStringList tracks;
        // The two expected file names, in sorted order; the first track's number tells where the
        // data track sat.
        QStringList files;
    } discs[] = {
        {"data track 2",
         {QStringLiteral("--track"), QStringLiteral("1"), QStringLiteral("--track"), QStringLiteral("0.5"),
          QStringLiteral("--data"), QStringLiteral("--track"), QStringLiteral("0.5")},
         {QStringLiteral("01 トラック 1.mp3"), QStringLiteral("03 トラック 3.mp3")}},
        {"data track in front",
         {QStringLiteral("--track"), QStringLiteral("0.5"), QStringLiteral("--data"),
          QStringLiteral("--track"), QStringLiteral("1"), QStringLiteral("--track"), QStringLiteral("0.5")},
         {QStringLiteral("02 トラック 2.mp3"), QStringLiteral("03 トラック 3.mp3")}},
    };
    // Folder names used when the disc has no artist or album data.
    const QString folder = QStringLiteral("不明なアーティスト/アルバム情報なし/");
    for (const auto& disc : discs) {
        SCOPED_TRACE(disc.name);
        QDir(Out()).removeRecursively();
        const QString cue = Image(disc.tracks);
        // --quiet must leave stdout empty on success.
        const RunResult run = Run({QStringLiteral("--quiet"), cue, Out()});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        ASSERT_EQ(FilesBelow(Out()), (QStringList{folder + disc.files[0], folder + disc.files[1]}));
        const Mp3Look last = Look(QDir(Out()).filePath(folder + disc.files[1]));
        EXPECT_EQ(last.album, QStringLiteral("アルバム情報なし"));
        // chopped(4) drops ".mp3" and mid(3) drops the "NN " prefix, so "03 トラック 3.mp3" gives the
        // expected title "トラック 3".
        EXPECT_EQ(last.title, disc.files[1].chopped(4).mid(3));
    }
}

// A disc without album data takes the names a metadata server gives, unless told not to ask.
TEST_F(RipToolRun, NamesADiscWithoutAlbumDataFromTheServerAndSaysWhereTheNamesCameFrom) {
    const QStringList titles{QStringLiteral("見つけた一"), QStringLiteral("見つけた二")};
    // Every request gets the same kind of answer, built around the last path segment of the
    // request; the two titles match the two tracks of the image below.
    CLocalHttpServer server([&](const HttpRequest& request) {
        const QString id = request.path.section(QLatin1Char('/'), -1);
        return HttpAnswer{200,
                          MbAnswer(id, {{"rel", QStringLiteral("見つけたアルバム"),
                                         QStringLiteral("見つけた歌手"), "2000", "JP", "Jpan", id, titles}})};
    });
    // Set before both runs, so each would ask this server if it looked names up.
    m_env.insert(QStringLiteral("OLLIVANE_MUSICBRAINZ_URL"), server.Root());
    const QString cue = Image(
        {QStringLiteral("--track"), QStringLiteral("1"), QStringLiteral("--track"), QStringLiteral("1")});

    // --no-lookup rips into a folder of its own, and the server must record no request.
    RunResult run = Run({QStringLiteral("--no-lookup"), cue, m_dir.File(QStringLiteral("offline"))});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("names: from the disc (--no-lookup)\n")))
        << run.out.toStdString();
    EXPECT_TRUE(server.Requests().isEmpty());

    run = Run({cue, Out()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Without the option the names come from the server, and the first line says so, naming the
    // release.
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("names: from MusicBrainz release rel\n")))
        << run.out.toStdString();
    const QString folder = QStringLiteral("見つけた歌手/見つけたアルバム/");
    EXPECT_EQ(FilesBelow(Out()), (QStringList{folder + QStringLiteral("01 見つけた一.mp3"),
                                              folder + QStringLiteral("02 見つけた二.mp3")}));
}

TEST_F(RipToolRun, RefusesBadInputWithExitCode2AndWritesNothing) {
    const QString cue = JapaneseDisc();
    // An image whose only track is data, written under another name so it does not replace
    // disc.cue.
    const QString dataOnly = Image({QStringLiteral("--track"), QStringLiteral("1"), QStringLiteral("--data")},
                                   QStringLiteral("data"));
    // An empty file, used both as an image that is not a disc and as an OUTDIR that is a file.
    QFile plain(m_dir.File(QStringLiteral("plain-file")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    QFile broken(m_dir.File(QStringLiteral("broken.cue")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // A sheet that names a BIN which does not exist.
    broken.write("FILE \"missing.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n");
    broken.close();

    struct Case {
        const char* what;
        QStringList arguments;
        const char* message; // part of the one-line reason
    };
    // Out() is never created in this test, so each case can check that the tool made no folder.
    const QString out = Out();
    const Case cases[] = {
        {"missing image", {m_dir.File(QStringLiteral("nothing.cue")), out}, "cannot read the disc"},
        {"image without its BIN", {broken.fileName(), out}, "cannot read the disc"},
        {"not a disc", {plain.fileName(), out}, "cannot read the disc"},
        {"unknown option", {QStringLiteral("--fast"), cue, out}, "unknown option --fast"},
        {"bad track list", {QStringLiteral("--tracks"), QStringLiteral("2-"), cue, out}, "--tracks"},
        {"track not on the disc",
         {QStringLiteral("--tracks"), QStringLiteral("4"), cue, out},
         "track 4 is not an audio track of this disc (audio tracks: 1,2,3)"},
        {"no audio track", {dataOnly, out}, "has no audio track"},
        {"data track asked for",
         {QStringLiteral("--tracks"), QStringLiteral("1"), dataOnly, out},
         "track 1 is not an audio track"},
        {"OUTDIR is a file", {cue, plain.fileName()}, "is not a folder"},
        {"OUTDIR below a file", {cue, plain.fileName() + QStringLiteral("/sub")}, "cannot create the folder"},
        {"bad bitrate", {QStringLiteral("--bitrate"), QStringLiteral("100"), cue, out}, "not an MP3 rate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult run = Run(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("ollivane-rip: "))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
        // Exactly one newline: the reason is a single line.
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_FALSE(QFileInfo::exists(Out())); // nothing made for a rip that cannot start
    }
}

TEST_F(RipToolRun, InterruptStopsTheRipAndLeavesOnlyWholeFiles) {
    // Long enough that the rip is still running when the signal arrives: a second or more of work.
    const QString cue = Image({QStringLiteral("--album"), QStringLiteral("長い盤"), QStringLiteral("--track"),
                               QStringLiteral("60"), QStringLiteral("--track"), QStringLiteral("60"),
                               QStringLiteral("--track"), QStringLiteral("60")});
    QProcess process;
    Start(&process, {cue, Out()});
    // Ctrl-C once the first track has started.
    QByteArray out;
    // Reads stdout until a track has started or the process has ended; a timed-out wait just loops
    // again while it still runs.
    while (!out.contains("started") && process.state() == QProcess::Running) {
        process.waitForReadyRead(10000);
        out += process.readAllStandardOutput();
    }
    // If the tool ended before any start line, there would be no rip for the signal to stop.
    ASSERT_TRUE(out.contains("started")) << out.toStdString();
    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(60000));
    out += process.readAllStandardOutput();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    // stderr is added to the message only when the exit code is wrong.
    EXPECT_EQ(process.exitCode(), 130) << out.toStdString() << process.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains("stopping: the track being ripped is discarded")) << out.toStdString();
    EXPECT_TRUE(out.contains("interrupted: ")) << out.toStdString();

    // What stays is whole files of the tracks that finished before the stop, and nothing else.
    const QStringList files = FilesBelow(Out());
    // Fewer than three files: at least the track being ripped when the signal came is discarded.
    EXPECT_LT(files.size(), 3);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_TRUE(file.endsWith(QStringLiteral(".mp3")));
        const Mp3Look look = Look(QDir(Out()).filePath(file));
        EXPECT_TRUE(look.frameAfterTag);
        EXPECT_FALSE(look.toc.isEmpty());
        // Each remaining file was reported as ripped, so none is a partial file of the stopped
        // track.
        EXPECT_TRUE(out.contains(QStringLiteral("ripped: %1").arg(QDir(Out()).filePath(file)).toUtf8()));
    }
}

TEST_F(RipToolRun, HelpPrintsUsageAndSucceeds) {
    const RunResult run = Run({QStringLiteral("--help")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("Usage: ollivane-rip [options] IMAGE_OR_DEVICE OUTDIR")));
    // The usage text must describe the --tracks option.
    EXPECT_TRUE(run.out.contains(QStringLiteral("--tracks LIST")));
}

TEST_F(RipToolRun, RipsAFlacAlbumWithItsSheetToTheSameMp3AudioAsTheBinImage) {
    // An album kept as one FLAC file and its sheet is the same disc as its BIN image: the rips hold
    // the same MPEG frames, byte for byte, after their tags.
    const QStringList tracks = {QStringLiteral("--album"), QStringLiteral("ひだまりの記憶"),
                                QStringLiteral("--track"), QStringLiteral("2"),
                                QStringLiteral("--title"), QStringLiteral("春の風"),
                                QStringLiteral("--track"), QStringLiteral("1.5"),
                                QStringLiteral("--gap"),   QStringLiteral("0.5"),
                                QStringLiteral("--title"), QStringLiteral("夜明けのうた")};
    const QString bin = Image(tracks, QStringLiteral("bin"));
    // Same tracks and names, but --audio flac gives one FLAC file and its sheet instead of a BIN.
    const QString flac = Image(tracks + QStringList{QStringLiteral("--audio"), QStringLiteral("flac")},
                               QStringLiteral("flac"));
    const QString binOut = m_dir.File(QStringLiteral("from-bin"));
    const QString flacOut = m_dir.File(QStringLiteral("from-flac"));
    // Each image is ripped into a folder of its own.
    for (const auto& [image, out] : {std::pair{bin, binOut}, std::pair{flac, flacOut}}) {
        const RunResult run = Run({image, out});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString() << run.out.toStdString();
    }
    const QStringList files = FilesBelow(binOut);
    ASSERT_EQ(files.size(), 2);
    // Both rips must give the same file names.
    ASSERT_EQ(FilesBelow(flacOut), files);
    // Returns the bytes after the ID3v2 tag, with the size worked out as in Look, so tags that
    // differ do not affect the comparison; empty when there is no tag.
    const auto frames = [](const QString& path) {
        QFile file(path);
        const QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        if (!data.startsWith("ID3") || data.size() < 10) {
            return QByteArray();
        }
        const auto b = [&data](int i) { return qsizetype(quint8(data[i]) & 0x7F); };
        return data.mid(10 + (b(6) << 21 | b(7) << 14 | b(8) << 7 | b(9)));
    };
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QByteArray expected = frames(QDir(binOut).filePath(file));
        // A rip with almost no audio would make the comparison meaningless.
        EXPECT_GT(expected.size(), 10000);
        EXPECT_TRUE(frames(QDir(flacOut).filePath(file)) == expected);
    }
}

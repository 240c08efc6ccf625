// Ripping a disc ahead into the engine's cache as soon as it arrives, and a rip asked for later
// taking what the cache holds: the files must be those a rip from the disc makes, with the names of
// the moment the rip was asked for, and never another disc's audio.
#include "mediaengine/core/disc/DiscReader.h"
#include "mediaengine/core/rip/RipJob.h"
#include "platform/registry/Registry.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/engine/EngineFixture.h"
#include "tests/support/engine/TestMp3.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

namespace {

// What follows the ID3v2 tag: the MP3 stream itself.
QByteArray AudioOf(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = in.readAll();
    if (bytes.size() < 10 || !bytes.startsWith("ID3")) {
        return bytes;
    }
    const auto b = [&bytes](int i) { return qint64(static_cast<unsigned char>(bytes[i]) & 0x7f); };
    const qint64 size = (b(6) << 21) | (b(7) << 14) | (b(8) << 7) | b(9);
    return bytes.mid(10 + size + ((bytes[5] & 0x10) != 0 ? 10 : 0));
}

QStringList FilesBelow(const QString& dir) {
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << it.next();
    }
    files.sort();
    return files;
}

class RipAhead : public CEngineFixture {
protected:
    void SetUp() override {
        CEngineFixture::SetUp();
        m_config.ripAhead = true;
    }

    QString CacheDir() const { return QDir(m_sandbox->EngineDir()).filePath(QStringLiteral("ripahead")); }
    QStringList CachedFiles() const {
        QStringList mp3;
        for (const QString& file : FilesBelow(CacheDir())) {
            if (file.endsWith(QLatin1String(".mp3"))) {
                mp3 << file;
            }
        }
        return mp3;
    }
    bool WaitForRipAheadEnd() {
        const ComPtr<IMediaEngineTest> test = Test();
        return PumpUntil([&] { return !test->IsRippingAhead(); });
    }
    QString HostOf(const QString& discText) const { return QDir(m_dir).filePath(discText); }

    // The audio of each track as a rip of the image straight from the disc makes it, without any
    // cache: track number -> MP3 stream.
    QMap<int, QByteArray> RipFromDisc(const QString& cue) {
        QString error;
        const std::unique_ptr<CDiscReader> reader = CDiscReader::Open(cue, &error);
        EXPECT_TRUE(reader) << error.toStdString();
        if (!reader) {
            return {};
        }
        RipRequest request;
        request.source = cue;
        request.disc = reader->Info();
        for (const DiscTrack& track : reader->Info().tracks) {
            request.tracks.append(track.number);
        }
        request.preferences.recordFolder = m_tmp.File(QStringLiteral("reference-%1").arg(++m_references));
        request.preferences.fileDetail = QStringLiteral("*TrackNumber;*SongTitle");
        request.preferences.separator = QStringLiteral(" ");
        auto files = std::make_shared<QMap<int, QString>>();
        auto mutex = std::make_shared<std::mutex>();
        RipCallbacks callbacks;
        callbacks.trackDone = [files, mutex](int track, const QString& file, qint64) {
            std::lock_guard<std::mutex> lock(*mutex);
            files->insert(track, file);
        };
        CRipJob job(request, callbacks);
        job.Start();
        job.Wait();
        QMap<int, QByteArray> audio;
        for (auto it = files->cbegin(); it != files->cend(); ++it) {
            audio.insert(it.key(), AudioOf(it.value()));
        }
        return audio;
    }

    // Changes the audio of one track in the image's BIN, in place (the file stays the same file,
    // as a disc swapped in a drive stays the same device): -1 changes every track.
    void ScrambleAudio(const QString& cue, int track) {
        QString error;
        const std::unique_ptr<CDiscReader> reader = CDiscReader::Open(cue, &error);
        ASSERT_TRUE(reader) << error.toStdString();
        QFile bin(QFileInfo(cue).absolutePath() + QLatin1Char('/') + QFileInfo(cue).completeBaseName() +
                  QStringLiteral(".bin"));
        ASSERT_TRUE(bin.open(QIODevice::ReadWrite));
        QByteArray bytes = bin.readAll();
        for (const DiscTrack& t : reader->Info().tracks) {
            if (track >= 0 && t.number != track) {
                continue;
            }
            for (qint64 i = qint64(t.firstSector) * 2352; i < qint64(t.firstSector + t.sectorCount) * 2352;
                 ++i) {
                bytes[i] = char(bytes[i] ^ char(0x5a + (i % 7)));
            }
        }
        ASSERT_TRUE(bin.seek(0));
        ASSERT_EQ(bin.write(bytes), bytes.size());
    }

    // The library's file of each track of the album, by track number.
    QMap<int, QString> LibraryFiles(const QString& toc) {
        ComPtr<IWMPPlaylist> album;
        EXPECT_EQ(Library()->getByAttribute(CComBSTR(QStringLiteral("TOC")), CComBSTR(toc), &album), S_OK);
        QMap<int, QString> files;
        for (long i = 0; album && i < Count(album.Get()); ++i) {
            const ComPtr<IWMPMedia> item = Item(album.Get(), i);
            CComBSTR url;
            item->get_sourceURL(&url);
            files.insert(Info(item.Get(), QStringLiteral("WM/TrackNumber")).toInt(), Host(url.ToQString()));
        }
        return files;
    }

    void StartRip() {
        ComPtr<IWMPCdromRip> rip;
        ASSERT_EQ(Drive(0).As(&rip), S_OK);
        ASSERT_EQ(rip->startRip(), S_OK);
        ASSERT_TRUE(WaitForRipEnd());
    }

    int m_references = 0;
};

TEST_F(RipAhead, ARipTakesTheCachedAudioWithTheNamesOfItsOwnMoment) {
    const QString disc = MakeJapaneseDisc();
    const QMap<int, QByteArray> fromDisc = RipFromDisc(HostOf(disc));
    ASSERT_EQ(fromDisc.size(), 3);
    Insert(QLatin1Char('D'), disc);
    CreatePlayer();
    EXPECT_TRUE(Test()->IsRippingAhead()) << "starts as the disc arrives";
    ASSERT_TRUE(WaitForRipAheadEnd());
    EXPECT_EQ(CachedFiles().size(), 3);
    const QString music = Host(QStringLiteral("C:\\Users\\user\\Music"));
    EXPECT_TRUE(FilesBelow(music).isEmpty()) << "nothing in the music folder before a rip";
    const ComPtr<IWMPPlaylist> cd = CdPlaylist(0);
    const QString toc = Info(cd.Get(), QStringLiteral("TOC"));
    EXPECT_TRUE(LibraryFiles(toc).isEmpty()) << "nothing in the library before a rip";

    // The disc's second track now reads otherwise: a rip that read it again would show it.
    ScrambleAudio(HostOf(disc), 2);
    // The user renames a track and the album after the rip ahead.
    ASSERT_EQ(Item(cd.Get(), 1)->put_name(CComBSTR(QStringLiteral("改めた題"))), S_OK);
    for (long i = 0; i < 3; ++i) {
        Item(cd.Get(), i)
            ->setItemInfo(CComBSTR(QStringLiteral("WM/AlbumTitle")),
                          CComBSTR(QStringLiteral("改名アルバム")));
    }
    const RecorderPtr sink = Advise();
    StartRip();

    const QMap<int, QString> files = LibraryFiles(toc);
    ASSERT_EQ(files.keys(), (QList<int>{1, 2, 3}));
    for (int track = 1; track <= 3; ++track) {
        SCOPED_TRACE(track);
        EXPECT_EQ(AudioOf(files[track]), fromDisc[track]) << "the audio a rip from the disc makes";
        EXPECT_TRUE(files[track].startsWith(music + QStringLiteral("/山田花子/改名アルバム/")))
            << files[track].toStdString();
        const Mp3Facts facts = CTestMp3::Read(files[track]);
        EXPECT_EQ(facts.album, QStringLiteral("改名アルバム"));
        EXPECT_EQ(facts.Txxx(QStringLiteral("TOC")), toc);
        EXPECT_EQ(Info(Item(cd.Get(), track - 1).Get(), QStringLiteral("Status")),
                  QStringLiteral("取り込み済み (100%)"));
    }
    EXPECT_EQ(CTestMp3::Read(files[2]).title, QStringLiteral("改めた題"));
    // Each cached track still reports that it is being ripped before it is done.
    QMap<QString, QStringList> statuses;
    for (const RecordedEvent& e : sink->events) {
        if (e.name == QLatin1String("MediaChange")) {
            statuses[e.trackNumber] << e.status;
        }
    }
    ASSERT_EQ(statuses.size(), 3);
    for (const QStringList& seen : statuses) {
        ASSERT_GE(seen.size(), 2);
        EXPECT_TRUE(seen.first().startsWith(QStringLiteral("取り込み中 (")));
        EXPECT_EQ(seen.last(), QStringLiteral("取り込み済み (100%)"));
    }
}

TEST_F(RipAhead, OtherEncoderSettingsOrAChangedCacheFileAreReadFromTheDisc) {
    const QString disc = MakeJapaneseDisc();
    Insert(QLatin1Char('D'), disc);
    CreatePlayer();
    ASSERT_TRUE(WaitForRipAheadEnd());
    const QStringList cached = CachedFiles();
    ASSERT_EQ(cached.size(), 3);
    // A cached file damaged behind the engine's back is not taken.
    QFile damaged(cached[0]);
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    damaged.seek(damaged.size() / 2);
    damaged.write("damage");
    damaged.close();
    // Track 3 now reads otherwise: taken from the cache it keeps the sound it had.
    ScrambleAudio(HostOf(disc), 3);
    const QMap<int, QByteArray> now = RipFromDisc(HostOf(disc));
    StartRip();
    const QString toc = Info(CdPlaylist(0).Get(), QStringLiteral("TOC"));
    QMap<int, QString> files = LibraryFiles(toc);
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(AudioOf(files[1]), now[1]) << "a damaged cache file is not taken: the disc is read";
    EXPECT_NE(AudioOf(files[3]), now[3]) << "an intact one is taken";

    // The same disc at another rate: nothing of the cache fits.
    ASSERT_EQ(m_player->close(), S_OK);
    m_player = nullptr;
    m_host.reset();
    SetRipPreferences(QStringLiteral("C:\\Users\\user\\Music\\64"), 64000);
    CreatePlayer();
    ASSERT_TRUE(WaitForRipAheadEnd());
    SetRipPreferences(QStringLiteral("C:\\Users\\user\\Music\\96"), 96000);
    StartRip();
    files.clear();
    for (const QString& file : FilesBelow(Host(QStringLiteral("C:\\Users\\user\\Music\\96")))) {
        files.insert(files.size() + 1, file);
    }
    ASSERT_EQ(files.size(), 3);
    for (const QString& file : std::as_const(files)) {
        EXPECT_EQ(CTestMp3::Read(file).bitrateKbps, 96);
    }
}

TEST_F(RipAhead, ADiscSwappedDuringTheRipAheadIsNeverTakenForTheOther) {
    // Two discs alike in all the drive tells (layout, text, where they are read), unlike in sound:
    // B goes into the very same image file while the rip ahead of A reads it.
    TestDisc layout;
    layout.album = QStringLiteral("同じ形");
    for (int i = 0; i < 6; ++i) {
        layout.tracks.append({.seconds = 6, .title = QStringLiteral("曲%1").arg(i + 1)});
    }
    const QString disc = MakeDisc(layout, QStringLiteral("shared"));
    const QString cue = HostOf(disc);
    QFile bin(QFileInfo(cue).absolutePath() + QStringLiteral("/shared.bin"));
    ASSERT_TRUE(bin.open(QIODevice::ReadOnly));
    const QByteArray discA = bin.readAll();
    bin.close();
    const QMap<int, QByteArray> fromA = RipFromDisc(cue);
    ScrambleAudio(cue, -1);
    const QMap<int, QByteArray> fromB = RipFromDisc(cue);
    ASSERT_TRUE(bin.open(QIODevice::ReadOnly));
    const QByteArray discB = bin.readAll();
    bin.close();
    const auto put = [&bin](const QByteArray& bytes) {
        ASSERT_TRUE(bin.open(QIODevice::ReadWrite)); // in place: the reader's open file sees it
        ASSERT_EQ(bin.write(bytes), bytes.size());
        bin.close();
    };
    put(discA);

    Insert(QLatin1Char('D'), disc);
    CreatePlayer();
    ASSERT_TRUE(Test()->IsRippingAhead());
    ASSERT_TRUE(PumpUntil([&] { return !CachedFiles().isEmpty() || !Test()->IsRippingAhead(); }));
    ASSERT_TRUE(Test()->IsRippingAhead()) << "the swap is to come while A is read";
    // Swapped while the rip ahead goes on: the drive reads B before it tells anyone, long enough
    // for the track being read to end.
    const qsizetype before = CachedFiles().size();
    put(discB);
    ASSERT_TRUE(PumpUntil([&] { return CachedFiles().size() > before || !Test()->IsRippingAhead(); }));
    TakeOut(QLatin1Char('D'));
    ASSERT_EQ(Test()->CheckMedia(), S_OK);
    Insert(QLatin1Char('D'), disc);
    ASSERT_EQ(Test()->CheckMedia(), S_OK);
    ASSERT_TRUE(WaitForRipAheadEnd());
    StartRip();

    const QMap<int, QString> files = LibraryFiles(Info(CdPlaylist(0).Get(), QStringLiteral("TOC")));
    ASSERT_EQ(files.size(), 6);
    for (int track = 1; track <= 6; ++track) {
        EXPECT_EQ(AudioOf(files[track]), fromB[track]) << "track " << track << " is B's";
    }

    // A back in the same file: what the rip ahead kept of it, the track it was reading when B
    // came included, is A's alone.
    put(discA);
    TakeOut(QLatin1Char('D'));
    ASSERT_EQ(Test()->CheckMedia(), S_OK);
    Insert(QLatin1Char('D'), disc);
    ASSERT_EQ(Test()->CheckMedia(), S_OK);
    // B's rips are still in the library, as during a job's copy: the rip ahead waits for them to
    // go, or ten minutes.
    EXPECT_TRUE(Test()->IsRippingAhead());
    m_loop.Advance(10 * 60 * 1000);
    ASSERT_TRUE(WaitForRipAheadEnd());
    SetRipPreferences(QStringLiteral("C:\\Users\\user\\Music\\again"));
    StartRip();
    const QStringList again = FilesBelow(Host(QStringLiteral("C:\\Users\\user\\Music\\again")));
    ASSERT_EQ(again.size(), 6);
    for (int track = 1; track <= 6; ++track) {
        EXPECT_EQ(AudioOf(again[track - 1]), fromA[track]) << "track " << track << " is A's";
    }
}

TEST_F(RipAhead, NeverRunsWhenThePreferencesOrTheSettingSayNo) {
    struct Case {
        const char* name;
        DWORD recordMp3;
        bool config;
        const char* environment;
        bool runs;
    };
    const Case cases[] = {
        {"the program's preferences", 1, true, nullptr, true},
        {"the player set to another format", 0, true, nullptr, false},
        {"the engine's setting off", 1, false, nullptr, false},
        {"the environment says 0", 1, true, "0", false},
        {"the environment says off", 1, true, "off", false},
    };
    const QString disc = MakeJapaneseDisc();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEnvironmentScope environment("OLLIVANE_RIP_AHEAD", c.environment);
        m_sandbox->Registry().SetDword(HKEY_CURRENT_USER,
                                       QStringLiteral("Software\\Microsoft\\MediaPlayer\\Preferences"),
                                       QStringLiteral("CDRecordMP3"), c.recordMp3);
        m_config.ripAhead = c.config;
        Insert(QLatin1Char('D'), disc);
        CreatePlayer();
        EXPECT_EQ(Test()->IsRippingAhead(), c.runs);
        ASSERT_TRUE(WaitForRipAheadEnd());
        EXPECT_EQ(CachedFiles().size(), c.runs ? 3 : 0);
        ReleasePlayer();
        m_loop.Pump();
        EXPECT_TRUE(CachedFiles().isEmpty()) << "gone when the player ends";
        TakeOut(QLatin1Char('D'));
    }
}

TEST_F(RipAhead, AKilledRunsCacheGoesAtTheNextStartAndALiveOnesStays) {
    const auto leave = [this](const QString& run) {
        const QString folder = QDir(CacheDir()).filePath(run);
        QDir().mkpath(folder + QStringLiteral("/0123456789abcdef0123"));
        QFile file(folder + QStringLiteral("/0123456789abcdef0123/01.mp3"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("left by a run");
        QFile lock(folder + QStringLiteral(".lock"));
        EXPECT_TRUE(lock.open(QIODevice::WriteOnly));
    };
    leave(QStringLiteral("run-4242-deadbeef"));
    leave(QStringLiteral("run-4343-feedf00d"));
    // Another engine still using its cache holds its lock.
    const int held =
        ::open(QFile::encodeName(QDir(CacheDir()).filePath(QStringLiteral("run-4343-feedf00d.lock"))),
               O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    m_config.ripAhead = false; // swept all the same: the killed run may have had it on
    CreatePlayer();
    EXPECT_FALSE(QFileInfo::exists(QDir(CacheDir()).filePath(QStringLiteral("run-4242-deadbeef"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(CacheDir()).filePath(QStringLiteral("run-4242-deadbeef.lock"))));
    EXPECT_TRUE(QFileInfo::exists(
        QDir(CacheDir()).filePath(QStringLiteral("run-4343-feedf00d/0123456789abcdef0123/01.mp3"))));
    ::close(held);
}

TEST_F(RipAhead, ADiscsFilesGoAWhileAfterItLeftUnlessItCameBack) {
    const QString disc = MakeJapaneseDisc();
    Insert(QLatin1Char('D'), disc);
    CreatePlayer();
    ASSERT_TRUE(WaitForRipAheadEnd());
    ASSERT_EQ(CachedFiles().size(), 3);

    // Out for a moment and back: the files serve again, nothing is ripped twice.
    TakeOut(QLatin1Char('D'));
    ASSERT_EQ(Test()->CheckMedia(), S_OK);
    m_loop.Advance(60 * 1000);
    Insert(QLatin1Char('D'), disc);
    ASSERT_EQ(Test()->CheckMedia(), S_OK);
    ASSERT_TRUE(WaitForRipAheadEnd());
    m_loop.Advance(10 * 60 * 1000);
    EXPECT_EQ(CachedFiles().size(), 3);

    // Out for good.
    TakeOut(QLatin1Char('D'));
    ASSERT_EQ(Test()->CheckMedia(), S_OK);
    m_loop.Advance(4 * 60 * 1000);
    EXPECT_EQ(CachedFiles().size(), 3) << "not at once: the user may put it back";
    m_loop.Advance(2 * 60 * 1000);
    EXPECT_TRUE(CachedFiles().isEmpty());
}

TEST_F(RipAhead, AFullCacheKeepsWhatFitsAndTheRipReadsTheRest) {
    const QString disc = MakeJapaneseDisc();
    m_config.ripAheadLimitBytes = 40 * 1024; // about one track of 1.5 s
    Insert(QLatin1Char('D'), disc);
    CreatePlayer();
    ASSERT_TRUE(WaitForRipAheadEnd());
    EXPECT_EQ(CachedFiles().size(), 1);
    const QMap<int, QByteArray> fromDisc = RipFromDisc(HostOf(disc));
    StartRip();
    const QMap<int, QString> files = LibraryFiles(Info(CdPlaylist(0).Get(), QStringLiteral("TOC")));
    ASSERT_EQ(files.size(), 3);
    for (int track = 1; track <= 3; ++track) {
        EXPECT_EQ(AudioOf(files[track]), fromDisc[track]) << track;
    }
}

} // namespace

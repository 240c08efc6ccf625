// Many jobs in a row in one window, as a machine that runs for years sees them: different discs,
// copies cancelled, discs taken out during the rip, cards that fill up, and plain successes. After
// the first job the process's memory, its open files, the engine's live objects and the windows
// settle; the later jobs must leave all of them where they were, and every job must leave the
// user's earlier rips in the library and on the disk as they were.
//
// Fifty jobs take about half a minute, mostly the rips' real time; OLLIVANE_ENDURANCE_JOBS sets
// another number.
#include "drive/PlayerContext.h"
#include "mediaengine/MediaEngineTest.h"
#include "platform/com/ComBSTR.h"
#include "platform/files/CopyFaults.h"
#include "platform/files/FileCopy.h"
#include "platform/files/Volumes.h"
#include "resources/StringIds.h"
#include "tests/controller/MainWindowFixture.h"
#include "ui/StatusDlg.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <malloc.h>

namespace {

constexpr int kDefaultJobs = 50;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

struct JobDisc {
    QString name;
    QString album;
    QString artist;
    int tracks;
};

// The first disc is the one the user ripped before: its rips are set aside and put back each time.
const QList<JobDisc> kDiscs = {
    {QStringLiteral("summer"), QStringLiteral("夏の記憶"), QStringLiteral("山田花子"), 3},
    {QStringLiteral("winter"), QStringLiteral("冬の旅"), QStringLiteral("鈴木一郎"), 2},
    {QStringLiteral("spring"), QStringLiteral("春の歌 Vol.2"), QStringLiteral("青空楽団"), 4},
    {QStringLiteral("autumn"), QStringLiteral("秋風"), QString(), 2},
};

enum class Kind { Done, CancelledInTheCopy, FullCard, DiscOutDuringTheRip };

Kind KindOf(int job) {
    switch (job % 5) {
    case 2:
        return Kind::CancelledInTheCopy;
    case 3:
        return Kind::FullCard;
    case 4:
        return Kind::DiscOutDuringTheRip;
    default:
        return Kind::Done;
    }
}

const char* NameOf(Kind kind) {
    switch (kind) {
    case Kind::CancelledInTheCopy:
        return "cancelled in the copy";
    case Kind::FullCard:
        return "full card";
    case Kind::DiscOutDuringTheRip:
        return "disc out during the rip";
    case Kind::Done:
        break;
    }
    return "done";
}

struct Figures {
    qint64 rssKb = 0;
    qint64 heapBytes = 0; // what malloc has handed out and not taken back
    int fds = 0;
    int engineObjects = 0;
    int widgets = 0;
    int threads = 0;
};

// A number of /proc/self/status ("VmRSS" in kB, "Threads").
qint64 Status(const QByteArray& name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name + ':')) {
            return line.mid(name.size() + 1).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

int OpenFds() {
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)
                   .size());
}

class Endurance : public CMainWindowFixture {
protected:
    void MakeDiscs() {
        for (const JobDisc& plan : kDiscs) {
            TestDisc disc;
            disc.album = plan.album;
            disc.artist = plan.artist;
            for (int t = 0; t < plan.tracks; ++t) {
                disc.tracks.append(
                    {.seconds = 1.0, .title = QStringLiteral("%1 その%2").arg(plan.album).arg(t + 1)});
            }
            m_discs.append(MakeDisc(disc, plan.name));
        }
    }

    // The user's library: each entry's file and its bytes.
    QMap<QString, QByteArray> LibraryFiles() const {
        QMap<QString, QByteArray> files;
        ComPtr<IWMPPlaylist> all;
        IWMPMediaCollection* collection = PlayerContext().Library();
        if (!collection ||
            FAILED(collection->getByAttribute(CComBSTR(QStringLiteral("MediaType")),
                                              CComBSTR(QStringLiteral("audio")), &all)) ||
            !all) {
            ADD_FAILURE() << "no library";
            return files;
        }
        for (long i = 0; i < Count(all.Get()); ++i) {
            const QString url = Info(Item(all.Get(), i).Get(), QStringLiteral("SourceURL"));
            QFile file(Host(url));
            files.insert(url, file.open(QIODevice::ReadOnly)
                                  ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                  : QByteArray("missing"));
        }
        return files;
    }

    void ChangeDisc(int job) {
        TakeOut(QLatin1Char('D'));
        ASSERT_EQ(Test()->CheckMedia(), S_OK);
        m_loop.Pump();
        Insert(QLatin1Char('D'), m_discs[job % m_discs.size()]);
        ASSERT_EQ(Test()->CheckMedia(), S_OK);
        m_loop.Pump();
        ASSERT_TRUE(RunUntilReady()) << "job " << job;
    }

    // Runs one job of its kind; the notices it showed.
    std::vector<std::string> RunOne(int job) {
        // Only this job's notices are kept (the test's own record must not grow with the jobs).
        m_modal.Clear();
        const int jobs = m_dlg->JobLog().Jobs();
        auto ended = [&] {
            return m_dlg->JobLog().Jobs() > jobs && !m_dlg->JobLog().Running() && !m_dlg->IsJobRunning();
        };
        switch (KindOf(job)) {
        case Kind::Done:
            EXPECT_TRUE(RunJob());
            break;
        case Kind::CancelledInTheCopy: {
            CCopyFaults faults;
            faults.HoldBefore(QLatin1Char('E'), 2, ::GetTickCount() + 600000);
            Command(IDC_TRANSFER);
            EXPECT_TRUE(
                RunUntil([&] { return faults.IsHeld() && m_dlg->Destination().Progress() != nullptr; }));
            if (auto* progress = dynamic_cast<CStatusDlg*>(m_dlg->Destination().Progress())) {
                ::SendMessage(progress->GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
            }
            // The window did not wait for the held file; the file goes on, sees the stop and ends.
            EXPECT_TRUE(RunUntil([&] { return !m_dlg->Destination().IsProgressShown(); }));
            faults.Release();
            EXPECT_TRUE(RunUntil(ended));
            break;
        }
        case Kind::FullCard: {
            // A card that holds nothing of this album yet (files copied over its earlier copies
            // would free their room as they go), with room for the ticked tracks by their
            // estimate but less than their files take.
            EXPECT_TRUE(QDir(CardHost()).removeRecursively());
            const std::optional<quint64> capacity = m_sandbox->Volumes().DriveOf(QLatin1Char('E'))->capacity;
            double megabytes = 0;
            for (int t = 0; t < m_dlg->Source().TrackCount(false); ++t) {
                megabytes += m_dlg->Source().TrackSize(t);
            }
            SetFreeBytes(QLatin1Char('E'), quint64(megabytes * 1024 * 1024));
            RunOnePoll();
            EXPECT_TRUE(RunJob());
            m_sandbox->Volumes().SetCapacity(QLatin1Char('E'), capacity);
            break;
        }
        case Kind::DiscOutDuringTheRip:
            Transfer();
            EXPECT_EQ(m_dlg->GetSyncState(), SYNC_RIPPING);
            TakeOut(QLatin1Char('D'));
            EXPECT_EQ(Test()->CheckMedia(), S_OK);
            EXPECT_TRUE(WaitForRipEnd());
            // What is left is the window's count of a rip that no longer moves: let its polls come
            // quickly.
            m_ripAtWallClock = false;
            EXPECT_TRUE(RunUntil(ended));
            m_ripAtWallClock = true;
            break;
        }
        return Notices();
    }

    // Taken with the first disc in the drive and the window ready, so that the objects of the
    // disc shown are the same each time.
    Figures Measure() {
        ChangeDisc(0);
        // What the window and the engine hand over late (deferred deletions, idle refreshes) runs
        // first, and malloc gives back what is free, so the figures count what is held.
        Run(4000);
        m_loop.Pump();
        malloc_trim(0);
        Figures figures;
        figures.rssKb = Status("VmRSS");
        figures.threads = int(Status("Threads"));
        const struct mallinfo2 heap = mallinfo2();
        figures.heapBytes = qint64(heap.uordblks + heap.hblkhd);
        figures.fds = OpenFds();
        figures.engineObjects = MediaEngineLiveObjects();
        figures.widgets = int(QApplication::allWidgets().size());
        return figures;
    }

    QStringList m_discs;
};

std::vector<std::string> Expected(Kind kind) {
    switch (kind) {
    case Kind::CancelledInTheCopy:
        return {"1709/1102"};
    case Kind::FullCard:
        return {"1708/501"};
    case Kind::DiscOutDuringTheRip:
        return {"1707/501"};
    case Kind::Done:
        break;
    }
    return {"1720/1102"};
}

TEST_F(Endurance, ManyJobsInARowLeaveMemoryFilesObjectsAndTheLibraryAsAfterTheFirst) {
    const int jobs = qEnvironmentVariableIsSet("OLLIVANE_ENDURANCE_JOBS")
                         ? qMax(2, qEnvironmentVariableIntValue("OLLIVANE_ENDURANCE_JOBS"))
                         : kDefaultJobs;
    // Fixed thresholds: by default malloc raises them as large blocks come and go and then keeps
    // whole arenas of freed memory, which would show as resident memory that nothing holds.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024);
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    MakeDiscs();
    Insert(QLatin1Char('D'), m_discs[0]);
    const QStringList earlier = RipEarlierRips();
    ASSERT_EQ(earlier.size(), kDiscs[0].tracks);
    ASSERT_TRUE(Start());
    const QMap<QString, QByteArray> library = LibraryFiles();
    ASSERT_EQ(library.size(), kDiscs[0].tracks);
    ASSERT_TRUE(RunUntilReady());

    QElapsedTimer wall;
    wall.start();
    Figures first;
    for (int job = 0; job < jobs; ++job) {
        if (job > 0) {
            ChangeDisc(job);
            ASSERT_FALSE(HasFatalFailure());
        }
        const Kind kind = KindOf(job);
        EXPECT_EQ(RunOne(job), Expected(kind)) << "job " << job + 1 << " (" << NameOf(kind) << ")";
        EXPECT_EQ(m_dlg->GetSyncState(), SYNC_INIT) << "job " << job + 1;
        EXPECT_FALSE(m_dlg->Destination().IsTransferRunning()) << "job " << job + 1;
        // The job's rips are gone; the user's earlier rips are back, byte for byte.
        EXPECT_EQ(MusicFiles(), earlier) << "job " << job + 1;
        EXPECT_EQ(LibraryFiles(), library) << "job " << job + 1;
        // Whatever ended the copy, the card holds no half-written file.
        for (const QString& file : CardFiles()) {
            EXPECT_FALSE(CFileCopy::IsTemporaryName(QFileInfo(file).fileName())) << file.toStdString();
        }
        if (HasFailure()) {
            break;
        }
        if (job == 0) {
            first = Measure();
        }
    }
    const Figures last = Measure();
    const double seconds = wall.elapsed() / 1000.0;
    std::printf("%d jobs in %.1f s\n", jobs, seconds);
    std::printf("after job 1:  RSS %lld kB, heap %lld B, fds %d, engine objects %d, widgets %d, threads %d\n",
                static_cast<long long>(first.rssKb), static_cast<long long>(first.heapBytes), first.fds,
                first.engineObjects, first.widgets, first.threads);
    std::printf("after job %d: RSS %lld kB, heap %lld B, fds %d, engine objects %d, widgets %d, threads %d\n",
                jobs, static_cast<long long>(last.rssKb), static_cast<long long>(last.heapBytes), last.fds,
                last.engineObjects, last.widgets, last.threads);
    RecordProperty("jobs", jobs);
    RecordProperty("rss_growth_kb", int(last.rssKb - first.rssKb));

    // Idle pool threads may end meanwhile (and their files with them): fewer is no leak.
    EXPECT_LE(last.fds, first.fds);
    EXPECT_EQ(last.engineObjects, first.engineObjects);
    EXPECT_EQ(last.widgets, first.widgets);
    EXPECT_LE(last.threads, first.threads);
    if (!kAddressSanitizer) {
        // The sanitizer keeps freed memory in quarantine, so only the plain build's figures say
        // what is held; its leak check at the process's end covers what nothing references.
        EXPECT_LT(last.rssKb - first.rssKb, 4 * 1024);
        EXPECT_LT(last.heapBytes - first.heapBytes, 1024 * 1024);
    }
}

} // namespace

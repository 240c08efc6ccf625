// A whole job on a disc the player ripped ahead while the window waited for Transfer: the same
// files land in the library and on the card as in a job on a disc that was not, the user's earlier
// rips are set aside before the library changes and come back after, and Transfer pressed while
// the rip ahead still runs joins it.
#include "tests/job/JobFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

const QString kMusic = QStringLiteral("C:\\Users\\user\\Music");
const QString kWorkFolder = QStringLiteral("C:\\Users\\user\\Documents\\Orlen");

class JobRipAhead : public CJobFixture {
protected:
    // Every file below a folder, relative to it, with its bytes.
    static QMap<QString, QByteArray> Contents(const QString& dir) {
        QMap<QString, QByteArray> contents;
        QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly)) {
                contents.insert(QDir(dir).relativeFilePath(file.fileName()), file.readAll());
            }
        }
        return contents;
    }
    // The earlier rips in the work folder (beside the journal that lists them).
    int WorkFolderFiles() const {
        int rips = 0;
        for (const QString& file : Contents(Host(kWorkFolder)).keys()) {
            rips += file.endsWith(QLatin1String(".mp3")) ? 1 : 0;
        }
        return rips;
    }
    bool RippingAhead() const { return Test()->IsRippingAhead(); }

    // Presses Transfer and runs the job to its end, watching the library: while the job runs, the
    // disc's entries in the library are the job's own, with the earlier rips in the work folder.
    bool RunJobWatchingTheLibrary(int earlierRips, QStringList* seen) {
        const int jobs = WindowJob()->JobLog().Jobs();
        Command(IDC_TRANSFER);
        return RunUntil(
            [&] {
                CSyncJob* job = WindowJob();
                const int32_t state = m_dlg->GetSyncState();
                if (state >= SYNC_RIPPING && state <= SYNC_SYNCING) {
                    const long entries = LibraryCount(QStringLiteral("TOC"), m_toc);
                    m_watched += entries > 0 ? 1 : 0;
                    if (entries > 0 && WorkFolderFiles() != earlierRips) {
                        seen->append(QStringLiteral("%1 entries with %2 files set aside")
                                         .arg(entries)
                                         .arg(WorkFolderFiles()));
                    }
                }
                return job->JobLog().Jobs() > jobs && !job->JobLog().Running() && !job->IsJobRunning();
            },
            300000, 50);
    }

    int m_watched = 0; // looks at the library while it held the job's rips
};

TEST_F(JobRipAhead, TheCardAndTheLibraryGetTheSameFilesAsWithoutItAndEarlierRipsGoAsideFirst) {
    InsertDisc(4);
    const QStringList earlier = RipEarlierRips();
    ASSERT_EQ(earlier.size(), 4);
    const QMap<QString, QByteArray> earlierBytes = Contents(Host(kMusic));

    // Without rip ahead: the reference.
    ASSERT_TRUE(Start());
    ASSERT_TRUE(RunUntilReady());
    m_toc = Toc();
    EXPECT_FALSE(RippingAhead());
    QStringList seen;
    ASSERT_TRUE(RunJobWatchingTheLibrary(4, &seen));
    EXPECT_EQ(Notices().back(), "1720/1102");
    const QMap<QString, QByteArray> cardWithout = Contents(CardHost());
    ASSERT_EQ(cardWithout.size(), 4);
    Finish();
    ASSERT_TRUE(QDir(CardHost()).removeRecursively());
    QDir().mkpath(CardHost());

    // With it, finished before Transfer.
    m_config.ripAhead = true;
    ASSERT_TRUE(Start());
    EXPECT_TRUE(RippingAhead()) << "the disc is ripped ahead while the window gets ready";
    ASSERT_TRUE(RunUntilReady());
    ASSERT_TRUE(RunUntil([&] { return !RippingAhead(); }));
    EXPECT_EQ(Contents(Host(kMusic)), earlierBytes) << "the rip ahead leaves the music folder alone";
    EXPECT_EQ(LibraryCount(QStringLiteral("TOC"), m_toc), 4) << "and the library";
    m_watched = 0;
    ASSERT_TRUE(RunJobWatchingTheLibrary(4, &seen));
    EXPECT_EQ(Notices().back(), "1720/1102");
    EXPECT_TRUE(seen.isEmpty()) << seen.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(m_watched, 0) << "the watch saw the job's rips in the library";
    // The tags carry no time: the whole files are the same, byte for byte.
    EXPECT_EQ(Contents(CardHost()), cardWithout);
    EXPECT_EQ(Contents(Host(kMusic)), earlierBytes) << "the earlier rips are back as they were";
    EXPECT_EQ(LibraryCount(QStringLiteral("TOC"), m_toc), 4);
    EXPECT_EQ(WorkFolderFiles(), 0);
}

TEST_F(JobRipAhead, TransferPressedWhileTheRipAheadRunsJoinsIt) {
    m_config.ripAhead = true;
    InsertDisc(6, 20);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(RunUntilReady());
    m_toc = Toc();
    ASSERT_TRUE(RippingAhead()) << "two minutes of audio take longer than the window takes to be ready";
    QStringList seen;
    ASSERT_TRUE(RunJobWatchingTheLibrary(0, &seen));
    EXPECT_EQ(Notices().back(), "1720/1102");
    EXPECT_EQ(Contents(CardHost()).size(), 6);
    EXPECT_FALSE(RippingAhead()) << "joined, not left running beside the job";
    EXPECT_TRUE(MusicFiles().isEmpty());
}

} // namespace

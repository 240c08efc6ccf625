// The copy onto the card on its worker thread, on virtual time with the real engine's library:
// progress as the window polls it, a card that fills up, a card pulled mid-file, Cancel, the file
// list, one worker at a time, and where each file lands.
#include "tests/destination/DestinationFixture.h"

#include "destination/TransferJob.h"
#include "drive/TrackSelection.h"
#include "platform/files/CopyFaults.h"
#include "platform/files/Volumes.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "tests/support/views/FakeProgress.h"
#include "tests/support/views/FakeTrackList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

// Turns a UTF-8 literal into a QString, so the Japanese folder names and the □ replacement marks
// compare exactly as they are written.
QString U(const char* text) {
    return QString::fromUtf8(text);
}

// A playlist that cannot say how many items it holds; everything else goes to a real one.
class CUncountablePlaylist : public IWMPPlaylist {
public:
    // Keeps a raw pointer and takes no reference of its own, so the wrapped playlist must outlive
    // the wrapper; in the file-list test the album's ComPtr lives to the end of the test.
    explicit CUncountablePlaylist(IWMPPlaylist* real) : m_real(real) {}
    // Refuses every interface and nulls the out pointer, so the code under test can reach this
    // object only through the IWMPPlaylist pointer it was handed.
    HRESULT QueryInterface(const IID&, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed counts that never delete anything, because the object lives on the test's stack and no
    // Release may free it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID&, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    // Fails without writing the count. This is the only call that differs from the real playlist,
    // so a failed BuildFileList can be blamed on the count alone.
    HRESULT get_count(long*) override { return E_FAIL; }
    HRESULT get_name(BSTR* name) override { return m_real->get_name(name); }
    HRESULT put_name(BSTR name) override { return m_real->put_name(name); }
    HRESULT get_Item(long index, IWMPMedia** item) override { return m_real->get_Item(index, item); }
    HRESULT getItemInfo(BSTR attribute, BSTR* value) override {
        return m_real->getItemInfo(attribute, value);
    }
    HRESULT get_isIdentical(IWMPPlaylist* other, VARIANT_BOOL* same) override {
        return m_real->get_isIdentical(other, same);
    }
    HRESULT removeItem(IWMPMedia* item) override { return m_real->removeItem(item); }

private:
    IWMPPlaylist* m_real;
};

// Builds "Song 1" up to "Song count"; a count of 0 or less gives an empty list. For example,
// Titles(3) gives Song 1, Song 2 and Song 3.
QStringList Titles(int count) {
    QStringList titles;
    for (int i = 1; i <= count; ++i)
        titles.append(QStringLiteral("Song %1").arg(i));
    return titles;
}

class Transfer : public CDestinationFixture {
protected:
    // The base setup runs before Start(), so every test of this suite begins on a started fixture.
    void SetUp() override {
        CDestinationFixture::SetUp();
        Start();
    }
    // The host path of an album folder under the audio folder on card E. The default "Album" is
    // the name RipAlbum is given in most tests.
    QString AlbumHost(const QString& album = QStringLiteral("Album")) const {
        return DriveHost(QLatin1Char('E'), U("音声データ/") + album);
    }
    // Yields marker bytes instead of failing when the rip can't be opened, so the comparison in
    // the test shows what is missing.
    QByteArray Ripped(const QString& album, int track, const QString& title) const {
        QFile file(Host(RipPath(album, track, title)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QByteArray OnCard(const QString& name, const QString& album = QStringLiteral("Album")) const {
        QFile file(QDir(AlbumHost(album)).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // -100 when there is no progress window, or when it isn't the fake one. PollTransfer never
    // returns that value in these tests (they see 0 to 100, -1 and -2), so a missing window can't
    // pass for a real position.
    int BarPosition() const {
        auto* progress = dynamic_cast<CFakeProgress*>(m_dap->Progress());
        return progress ? progress->value() : -100;
    }
    // The ASSERTs end only this helper on failure. The second one checks that pressing Cancel
    // marks the window cancelled at once, before any poll.
    void PressCancel() {
        ASSERT_TRUE(m_dap->Progress());
        dynamic_cast<CFakeProgress*>(m_dap->Progress())->PressCancel();
        ASSERT_TRUE(m_dap->Progress()->Cancelled());
    }
    // Steps the worker file by file: it is held before each file from the second on, and the
    // window's poll reads the progress while it waits there.
    std::vector<int> ProgressPerFile(int files) {
        CCopyFaults faults;
        // File 1 is never held. The first hold comes before file 2, so the first poll runs while
        // one file has been copied.
        for (int copy = 2; copy <= files; ++copy)
            faults.HoldBefore(QLatin1Char('E'), copy);
        EXPECT_TRUE(m_dap->StartTransfer());
        std::vector<int> seen;
        for (int copy = 2; copy <= files; ++copy) {
            // A hold that never comes fails this expectation but lets the loop go on, so one
            // missing step doesn't hide the others.
            EXPECT_TRUE(faults.WaitUntilHeld(QLatin1Char('E'), copy));
            seen.push_back(m_dap->PollTransfer());
            // The poll must move the bar to exactly the value it returns.
            EXPECT_EQ(BarPosition(), seen.back());
            // Lets the worker go on to its next hold, or to its end after the last file.
            faults.Release();
        }
        // The last poll runs only after the worker has ended, so it sees the finished state and
        // the window's closing pause.
        m_dap->WaitTransfer();
        // m_loop is virtual time, so the pause is measured without a real wait.
        const ULONGLONG before = m_loop.Now();
        seen.push_back(m_dap->PollTransfer());
        EXPECT_GE(m_loop.Now() - before, 1000u) << "a second's pause before the window closes";
        return seen;
    }
};

TEST_F(Transfer, ProgressOfThreeAndOfSevenFiles) {
    const ComPtr<IWMPPlaylist> three = RipAlbum(QStringLiteral("Album"), Titles(3));
    ReadyOn(QLatin1Char('E'));
    // The list and the album name both come from the playlist. BuildFileList must succeed before
    // any transfer can start.
    ASSERT_TRUE(m_dap->BuildFileList(three.Get()));
    EXPECT_EQ(m_dap->AlbumName(), QStringLiteral("Album"));
    // Each poll is a whole multiple of 100/n rounded down: 33 for three files. The last poll gives
    // 100, not the 66 the steps would reach.
    EXPECT_EQ(ProgressPerFile(3), (std::vector<int>{0, 33, 100}));
    EXPECT_FALSE(m_dap->IsProgressShown());
    EXPECT_FALSE(m_dap->IsTransferRunning());
    // Card names are the two-digit track number, a space, the title and ".mp3". For example, track
    // 1 of "Song 1" lands as "01 Song 1.mp3", and its bytes must match the rip.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(OnCard(QStringLiteral("%1 Song %2.mp3").arg(i, 2, 10, QLatin1Char('0')).arg(i)),
                  Ripped(QStringLiteral("Album"), i, QStringLiteral("Song %1").arg(i)));

    // A second album on the same destination after the first has ended, so a finished transfer
    // leaves it able to build and start again.
    const ComPtr<IWMPPlaylist> seven = RipAlbum(QStringLiteral("Seven"), Titles(7));
    ASSERT_TRUE(m_dap->BuildFileList(seven.Get()));
    // With seven files the step is 100/7 = 14 in integers. The polls give 14, 28, 42, 56, 70 (56,
    // never 57), then 100 at the end.
    EXPECT_EQ(ProgressPerFile(7), (std::vector<int>{0, 14, 28, 42, 56, 70, 100}));
    // Seven entries and nothing more: no temporary file is left beside them.
    EXPECT_EQ(Tree(AlbumHost(QStringLiteral("Seven"))).size(), 7);
}

TEST_F(Transfer, TheProgressWindowShowsTheCopyText) {
    const ComPtr<IWMPPlaylist> album = RipAlbum(QStringLiteral("Album"), Titles(2));
    ReadyOn(QLatin1Char('E'));
    ASSERT_TRUE(m_dap->BuildFileList(album.Get()));
    CCopyFaults faults;
    // Holding before file 1 stops the worker before any data is written, so the window is seen at
    // 0.
    faults.HoldBefore(QLatin1Char('E'), 1);
    ASSERT_TRUE(m_dap->StartTransfer());
    ASSERT_TRUE(faults.WaitUntilHeld());
    // The first poll both returns 0 and shows the window whose text is checked next.
    EXPECT_EQ(m_dap->PollTransfer(), 0);
    ASSERT_TRUE(m_dap->IsProgressShown());
    // Checks both that the window takes its text from the string id and what that id's text is.
    EXPECT_EQ(dynamic_cast<CFakeProgress*>(m_dap->Progress())->Message(), LoadString(IDS_COPY_PROGRESS));
    EXPECT_EQ(dynamic_cast<CFakeProgress*>(m_dap->Progress())->Message(), U("転送中..."));
    // Lets the held worker finish, so it doesn't stay blocked past the test.
    faults.Release();
}

TEST_F(Transfer, AFullCardKeepsTheWholeFilesAndEndsAsTheUserChose) {
    for (const bool untilFull : {true, false}) {
        SCOPED_TRACE(untilFull ? "the user agreed to fill the card" : "the estimate said it fits");
        // Each round starts on an emptied card, so the first round's files can't count against the
        // second's capacity.
        QDir(DriveHost(QLatin1Char('E'))).removeRecursively();
        const QString album = untilFull ? QStringLiteral("Filled") : QStringLiteral("Fits");
        QDir().mkpath(AlbumHost(album));
        const ComPtr<IWMPPlaylist> ten = RipAlbum(album, Titles(10), 1.0);
        // Already on the card under the name of the fifth file: it must survive the failed copy.
        const QByteArray earlier("an earlier file of the user");
        {
            QFile file(QDir(AlbumHost(album)).filePath(QStringLiteral("05 Song 5.mp3")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(earlier);
        }
        // Sizes are rounded up to whole clusters, the way the card spends its space.
        quint64 four = 0;
        for (int i = 1; i <= 4; ++i)
            four += CVolumes::ClusterRounded(
                quint64(QFileInfo(Host(RipPath(album, i, QStringLiteral("Song %1").arg(i)))).size()));
        const quint64 fifth = CVolumes::ClusterRounded(
            quint64(QFileInfo(Host(RipPath(album, 5, QStringLiteral("Song 5")))).size()));
        // The fifth file must be bigger than the single spare cluster left after the first four,
        // or it would fit and the test would prove nothing.
        ASSERT_GT(fifth, 3 * CVolumes::kClusterBytes);
        // Two folders and the earlier file, four files, and less than the fifth needs.
        const quint64 capacity = 3 * CVolumes::kClusterBytes + four + CVolumes::kClusterBytes;
        ASSERT_TRUE(m_sandbox->Volumes().SetCapacity(QLatin1Char('E'), capacity));

        ReadyOn(QLatin1Char('E'));
        ASSERT_TRUE(m_dap->BuildFileList(ten.Get()));
        ASSERT_EQ(m_dap->FileList().size(), 10);
        // Passes whether the user agreed to fill the card. Without that agreement, a card that
        // runs out of room is a failure.
        ASSERT_TRUE(m_dap->StartTransfer(untilFull));
        ASSERT_TRUE(m_dap->WaitTransfer());
        // 100 when the user agreed to fill the card, even though only four of ten files landed; -1
        // (failed) otherwise.
        EXPECT_EQ(m_dap->PollTransfer(), untilFull ? 100 : -1);
        EXPECT_FALSE(m_dap->IsTransferRunning());

        QStringList expected;
        for (int i = 1; i <= 5; ++i)
            expected.append(QStringLiteral("%1 Song %2.mp3").arg(i, 2, 10, QLatin1Char('0')).arg(i));
        // The fifth entry is the user's earlier file, not a copy: the failed copy of file 5 must
        // neither replace it nor leave a temporary file beside it.
        EXPECT_EQ(Tree(AlbumHost(album)), expected) << "four whole files, the earlier one, no temporary file";
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(OnCard(expected.at(i - 1), album), Ripped(album, i, QStringLiteral("Song %1").arg(i)));
        EXPECT_EQ(OnCard(QStringLiteral("05 Song 5.mp3"), album), earlier);
        // Closes this round's window before the next round starts a new transfer.
        m_dap->CloseProgress();
    }
}

TEST_F(Transfer, ACardPulledMidFileFailsTheCopyAndLeavesNoPartialFile) {
    ASSERT_TRUE(m_sandbox->Volumes().SetCapacity(QLatin1Char('E'), std::nullopt));
    const ComPtr<IWMPPlaylist> album = RipAlbum(QStringLiteral("Album"), Titles(4));
    ReadyOn(QLatin1Char('E'));
    ASSERT_TRUE(m_dap->BuildFileList(album.Get()));
    CCopyFaults faults;
    // Pulls card E out after 2048 bytes of the third file, so files 1 and 2 are whole and file 3
    // is only partly written.
    faults.PullCard(QLatin1Char('E'), 3, 2048);
    ASSERT_TRUE(m_dap->StartTransfer());
    ASSERT_TRUE(m_dap->WaitTransfer());
    // -1: a pulled card ends the transfer as failed, not cancelled.
    EXPECT_EQ(m_dap->PollTransfer(), -1);
    EXPECT_FALSE(m_dap->Stop()) << "a card has no player device to stop";
    // Puts the card back so its folder can be listed. No trace of file 3 may appear even once the
    // card is readable again.
    m_sandbox->Volumes().SetPresent(QLatin1Char('E'), true);
    EXPECT_EQ(Tree(AlbumHost()),
              (QStringList{QStringLiteral("01 Song 1.mp3"), QStringLiteral("02 Song 2.mp3")}));
    EXPECT_EQ(OnCard(QStringLiteral("02 Song 2.mp3")),
              Ripped(QStringLiteral("Album"), 2, QStringLiteral("Song 2")));
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(
            QFileInfo::exists(Host(RipPath(QStringLiteral("Album"), i, QStringLiteral("Song %1").arg(i)))))
            << "the ripped files stay";
}

TEST_F(Transfer, FailedCopiesEndAsFailedWithTheFilesSoFar) {
    const ComPtr<IWMPPlaylist> album = RipAlbum(QStringLiteral("Album"), Titles(3));
    ReadyOn(QLatin1Char('E'));
    ASSERT_TRUE(m_dap->BuildFileList(album.Get()));
    // Write fault, access denied and disk full on file 2 must all end the same way: failed, with
    // only the files copied before.
    for (const LONG error : {ERROR_WRITE_FAULT, ERROR_ACCESS_DENIED, ERROR_DISK_FULL}) {
        SCOPED_TRACE(error);
        // Empties the album folder each round, so only this round's files are listed.
        QDir(AlbumHost()).removeRecursively();
        CCopyFaults faults;
        faults.FailCopy(QLatin1Char('E'), 2, error, 1000);
        ASSERT_TRUE(m_dap->StartTransfer());
        ASSERT_TRUE(m_dap->WaitTransfer());
        EXPECT_EQ(m_dap->PollTransfer(), -1);
        EXPECT_EQ(Tree(AlbumHost()), QStringList{QStringLiteral("01 Song 1.mp3")});
    }
    m_dap->CloseProgress();
}

TEST_F(Transfer, CancelEndsAfterASecondAndStopsTheFileBeingCopied) {
    ASSERT_TRUE(m_sandbox->Volumes().SetCapacity(QLatin1Char('E'), std::nullopt));
    const ComPtr<IWMPPlaylist> album = RipAlbum(QStringLiteral("Album"), Titles(4));
    ReadyOn(QLatin1Char('E'));
    ASSERT_TRUE(m_dap->BuildFileList(album.Get()));
    // The second file's next piece is held up this long (virtual time) from the moment Cancel is
    // pressed: a slow card, and one slower than the progress window's pause.
    for (const DWORD fileTakes : {300u, 2450u}) {
        SCOPED_TRACE(fileTakes);
        QDir(AlbumHost()).removeRecursively();
        CCopyFaults faults;
        // Read before StartTransfer. The hold's end time is counted from here, and the closing
        // pause is measured from here too.
        const DWORD pressed = DWORD(m_loop.Now());
        faults.HoldAt(QLatin1Char('E'), 2, 3000, pressed + fileTakes);
        ASSERT_TRUE(m_dap->StartTransfer());
        ASSERT_TRUE(faults.WaitUntilHeld(QLatin1Char('E'), 2));
        // While file 2 is held, one file is done, and the poll still shows 0, as in the per-file
        // steps.
        EXPECT_EQ(m_dap->PollTransfer(), 0);
        PressCancel();
        // -2 marks a cancel, as distinct from -1 for a failure.
        EXPECT_EQ(m_dap->PollTransfer(), -2);
        // The window's pause, never the file's time: the window does not wait for the worker.
        EXPECT_EQ(m_loop.Now() - pressed, 1000u);
        EXPECT_FALSE(m_dap->IsProgressShown());
        // With 300 the held piece was due before the 1000 pause ended, so the worker has already
        // stopped. With 2450 it is still waiting inside file 2.
        EXPECT_EQ(m_dap->IsTransferRunning(), fileTakes > 1000)
            << "a file held up longer is still in its write";
        // Moves virtual time past the hold's end, so the held piece returns and the worker can see
        // its stop.
        m_loop.Advance(fileTakes);
        // Collects the ended worker. Only after this does the destination report that no transfer
        // is running.
        EXPECT_TRUE(m_dap->ReapTransfer());
        EXPECT_FALSE(m_dap->IsTransferRunning());
        // The second file stopped inside its data: nothing of it on the card, no temporary file.
        EXPECT_EQ(Tree(AlbumHost()), QStringList{QStringLiteral("01 Song 1.mp3")});
        // Only file 1 counts as copied, since file 2 was stopped inside its data.
        EXPECT_EQ(m_dap->CopiedCount(), 1);
    }
}

TEST_F(Transfer, TheFileListHoldsTheChosenRipsOnly) {
    const ComPtr<IWMPPlaylist> album = RipAlbum(QStringLiteral("Album"), Titles(3));
    // Not ready yet: no list.
    m_dap->Refresh(true, true);
    EXPECT_FALSE(m_dap->BuildFileList(album.Get()));
    ReadyOn(QLatin1Char('E'));
    // A null playlist builds no list.
    EXPECT_FALSE(m_dap->BuildFileList(nullptr));
    EXPECT_FALSE(m_dap->StartTransfer()) << "an empty list starts nothing";
    ASSERT_TRUE(m_dap->BuildFileList(album.Get()));
    EXPECT_EQ(m_dap->FileList(),
              (QStringList{RipPath(QStringLiteral("Album"), 1, QStringLiteral("Song 1")),
                           RipPath(QStringLiteral("Album"), 2, QStringLiteral("Song 2")),
                           RipPath(QStringLiteral("Album"), 3, QStringLiteral("Song 3"))}));
    // Only the ticked tracks of the track list.
    CFakeTrackList trackList;
    // Row n stands for track n+1. Ticking rows 0 and 2 chooses tracks 1 and 3.
    for (int row = 0; row < 3; ++row)
        trackList.InsertItem(row, QStringLiteral("Song %1").arg(row + 1));
    ASSERT_TRUE(trackList.SetCheck(0, true));
    ASSERT_TRUE(trackList.SetCheck(1, false));
    ASSERT_TRUE(trackList.SetCheck(2, true));
    CTrackSelection chosen;
    // false: the rows' ticks decide which tracks are chosen.
    chosen.Take(trackList, false);
    ASSERT_TRUE(m_dap->BuildFileList(album.Get(), &chosen));
    EXPECT_EQ(m_dap->FileList(),
              (QStringList{RipPath(QStringLiteral("Album"), 1, QStringLiteral("Song 1")),
                           RipPath(QStringLiteral("Album"), 3, QStringLiteral("Song 3"))}));

    // A playlist that cannot be counted, or holds nothing, leaves no list from before behind.
    CUncountablePlaylist uncountable(album.Get());
    // The list built just before held two files. A failed count must empty it, not leave those
    // files to be copied.
    EXPECT_FALSE(m_dap->BuildFileList(&uncountable));
    EXPECT_TRUE(m_dap->FileList().isEmpty());
    EXPECT_FALSE(m_dap->StartTransfer());
    // Refills the list, so the empty-playlist case below also starts from a list that must be
    // cleared.
    ASSERT_TRUE(m_dap->BuildFileList(album.Get()));
    ComPtr<IWMPPlaylist> none;
    // A library query for an unknown album still succeeds, handing back a playlist with no items.
    ASSERT_EQ(Library()->getByAlbum(CComBSTR(QStringLiteral("No such album")), &none), S_OK);
    EXPECT_FALSE(m_dap->BuildFileList(none.Get()));
    EXPECT_TRUE(m_dap->FileList().isEmpty());
    EXPECT_FALSE(m_dap->StartTransfer());
}

TEST_F(Transfer, OneWorkerAtATimeWorkingOnItsOwnCopyOfTheJob) {
    const ComPtr<IWMPPlaylist> first = RipAlbum(QStringLiteral("First"), Titles(2));
    const ComPtr<IWMPPlaylist> second = RipAlbum(QStringLiteral("Second"), Titles(2));
    // A second card, F, of 64 MiB (64 << 20 = 67108864 bytes), to be picked while the first copy
    // runs.
    AddCard(QLatin1Char('F'), QStringLiteral("OTHER"), 64ull << 20);
    ReadyOn(QLatin1Char('E'));
    ASSERT_TRUE(m_dap->BuildFileList(first.Get()));
    CCopyFaults faults;
    // Holds the worker before file 2, so it is still running while the window changes everything
    // around it.
    faults.HoldBefore(QLatin1Char('E'), 2);
    ASSERT_TRUE(m_dap->StartTransfer());
    ASSERT_TRUE(faults.WaitUntilHeld());
    // Meanwhile the window rebuilds the list, picks the other card and takes another album.
    m_dap->Refresh(true, true);
    // Picks the "OTHER (F:)" entry by its text and its index in the combo box.
    m_combo->Select(QStringLiteral("OTHER (F:)"), int(ComboItems().indexOf(QStringLiteral("OTHER (F:)"))));
    ASSERT_TRUE(m_dap->Prepare());
    ASSERT_TRUE(m_dap->BuildFileList(second.Get()));
    // Refused while a worker runs. The list built for "Second" is kept for later.
    EXPECT_FALSE(m_dap->StartTransfer()) << "the first worker still runs";
    faults.Release();
    ASSERT_TRUE(m_dap->WaitTransfer());
    // The held worker finishes "First" on card E: rebuilding the list and picking F changed
    // nothing in the job it had started with.
    EXPECT_EQ(m_dap->PollTransfer(), 100);
    EXPECT_EQ(Tree(AlbumHost(QStringLiteral("First"))),
              (QStringList{QStringLiteral("01 Song 1.mp3"), QStringLiteral("02 Song 2.mp3")}));
    // Card F got no audio folder while the first job ran.
    EXPECT_FALSE(QFileInfo::exists(DriveHost(QLatin1Char('F'), U("音声データ"))));

    // Once it has ended the next copy may start, onto the card now picked.
    ASSERT_TRUE(m_dap->StartTransfer());
    ASSERT_TRUE(m_dap->WaitTransfer());
    EXPECT_EQ(m_dap->PollTransfer(), 100);
    EXPECT_EQ(Tree(DriveHost(QLatin1Char('F'), U("音声データ/Second"))).size(), 2);
}

TEST_F(Transfer, DestroyingTheDestinationNeverWaitsForItsWorker) {
    const ComPtr<IWMPPlaylist> album = RipAlbum(QStringLiteral("Album"), Titles(3));
    ReadyOn(QLatin1Char('E'));
    ASSERT_TRUE(m_dap->BuildFileList(album.Get()));
    CCopyFaults faults;
    faults.HoldBefore(QLatin1Char('E'), 2);
    ASSERT_TRUE(m_dap->StartTransfer());
    ASSERT_TRUE(faults.WaitUntilHeld());
    // The worker is held for ever (a write that never returns): the destination goes all the same,
    // and leaves the worker to itself with what it uses.
    m_dap.reset();
    EXPECT_EQ(CDAPAcc::AbandonedTransfersRunning(), 1);
    faults.Release();
    // The worker runs on a real thread, so this waits in wall time: up to 500 steps of 10 ms,
    // which is 5 seconds.
    for (int i = 0; i < 500 && CDAPAcc::AbandonedTransfersRunning() > 0; ++i)
        QThread::msleep(10);
    EXPECT_EQ(CDAPAcc::AbandonedTransfersRunning(), 0);
    EXPECT_EQ(Tree(AlbumHost()), QStringList{QStringLiteral("01 Song 1.mp3")})
        << "once it may go on, the worker sees its stop and begins nothing";
}

TEST_F(Transfer, AnEntryWithoutADrivePathFails) {
    // A device entry with no drive path: the combo's first entry then has an empty drive root.
    WriteDevices("[device1]\nfriendlyName=Korvel DF-X1\ndeviceName=Korvel Audio DF-X1\ndeviceId=A\n"
                 "serial=A\nconnected=true\nstatus=1\npartnership=1\n");
    Test()->CheckMedia();
    m_loop.Pump();
    const ComPtr<IWMPPlaylist> album = RipAlbum(QStringLiteral("Album"), Titles(1));
    m_dap->Refresh(true, true);
    // The device is the only entry, at index 0, and it has no drive root.
    ASSERT_EQ(m_dap->GetSelection(), 0);
    ASSERT_TRUE(m_dap->GetDriveRoot().isEmpty());
    m_dap->SetState(CDAPAcc::kReady); // as a device report makes it
    ASSERT_TRUE(m_dap->BuildFileList(album.Get()));
    ASSERT_TRUE(m_dap->StartTransfer());
    ASSERT_TRUE(m_dap->WaitTransfer());
    // With no drive root the transfer starts but ends as failed (-1).
    EXPECT_EQ(m_dap->PollTransfer(), -1);
    m_dap->CloseProgress();
}

// Where files land, run as the worker runs them, on this thread.
class CardLayout : public CDestinationFixture {
protected:
    // Runs a job for drive "E:" synchronously on the test thread, without filling the card.
    // Progress is written only when a pointer is given.
    UINT Run(const QString& album, const QStringList& files, int32_t* progress = nullptr) {
        CTransferJob job(QStringLiteral("E:"), album, files, false);
        const UINT result = job.Run();
        if (progress)
            *progress = job.Progress();
        return result;
    }
    // Writes the bytes under drive C's host folder, creating the folders on the way, and returns
    // the Windows path. For example, "rip/01 Track.mp3" gives "C:\rip\01 Track.mp3".
    QString Source(const QString& relative, const QByteArray& data) {
        const QString host = DriveHost(QLatin1Char('C'), relative);
        QDir().mkpath(QFileInfo(host).path());
        QFile file(host);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return QStringLiteral("C:\\") + QString(relative).replace(QLatin1Char('/'), QLatin1Char('\\'));
    }
};

// Each character the card can't hold becomes □, including the dots and spaces that would make a
// name special. A 30-digit name is cut to its first 26 units.
TEST_F(CardLayout, AlbumNamesFromDiscDataStayInsideTheAudioFolder) {
    const QString source = Source(QStringLiteral("rip/01 Track.mp3"), "data");
    struct Case {
        QString album;
        QString folder;
    } cases[] = {
        {QStringLiteral(".."), U("□□")},
        {QString(), U("□")},
        {QStringLiteral("."), U("□")},
        {QStringLiteral("a\\..\\..\\b"), U("a□..□..□b")},
        {QStringLiteral("Name. "), U("Name□□")},
        {QStringLiteral("AB:CD*EF?GH\"IJ<KL>MN|OP/QR"), U("AB□CD□EF□GH□IJ□KL□MN□OP□QR")},
        {U("123456789012345678901234567890"), U("12345678901234567890123456")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.album.toStdString());
        // Recreates an empty card root each case, so the tree holds only this case's folders.
        QDir(DriveHost(QLatin1Char('E'))).removeRecursively();
        QDir().mkpath(DriveHost(QLatin1Char('E')));
        int32_t progress = 0;
        EXPECT_EQ(Run(c.album, {source}, &progress), CTransferJob::kDone);
        EXPECT_EQ(progress, 100);
        // The audio folder holds exactly one album folder, and that folder holds the track.
        EXPECT_EQ(Tree(DriveHost(QLatin1Char('E'))),
                  (QStringList{U("音声データ"), U("音声データ/") + c.folder,
                               U("音声データ/") + c.folder + QStringLiteral("/01 Track.mp3")}));
    }
}

// The first two are cut to 26 units and lose " first"/" second". é and è both become □. In each
// colliding pair the later source wins, so only two files remain.
TEST_F(CardLayout, CollidingTitlesEndAsOneFileTheLaterOne) {
    // Equal in their first 26 units, and equal once the characters the player lacks are replaced.
    const QStringList sources = {
        Source(QStringLiteral("rip/A/12345678901234567890123456 first.mp3"), "first"),
        Source(QStringLiteral("rip/A/12345678901234567890123456 second.mp3"), "second"),
        Source(U("rip/A/caf\u00e9.mp3"), "third"),
        Source(U("rip/A/caf\u00e8.mp3"), "fourth"),
    };
    // Collisions are not failures: the job ends done.
    EXPECT_EQ(Run(QStringLiteral("A"), sources), CTransferJob::kDone);
    EXPECT_EQ(Tree(DriveHost(QLatin1Char('E'), U("音声データ/A"))),
              (QStringList{QStringLiteral("12345678901234567890123456.mp3"), U("caf□.mp3")}));
    QFile kept(DriveHost(QLatin1Char('E'), U("音声データ/A/caf□.mp3")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("fourth"));
    QFile first(DriveHost(QLatin1Char('E'), U("音声データ/A/12345678901234567890123456.mp3")));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), QByteArray("second"));
}

TEST_F(CardLayout, APathBeyond260UnitsFailsTheCopy) {
    // No dot in the file's name: its "extension" is everything after the dot in the folder name.
    const QString folder = QStringLiteral("rip/x.") + QString(250, QLatin1Char('y'));
    const QString longOne = Source(folder + QStringLiteral("/track"), "long");
    const QString fine = Source(QStringLiteral("rip/B/01 ok.mp3"), "fine");
    int32_t progress = 0;
    // The second file's name would pass 260 units. The job fails there with progress -1, keeping
    // the file copied before it.
    EXPECT_EQ(Run(QStringLiteral("B"), {fine, longOne}, &progress), CTransferJob::kCopyFailed);
    EXPECT_EQ(progress, -1);
    EXPECT_EQ(Tree(DriveHost(QLatin1Char('E'), U("音声データ/B"))), QStringList{QStringLiteral("01 ok.mp3")});

    // A shorter one of the same kind lands inside the album folder under one name.
    const QString shortOne = Source(QStringLiteral("rip/z.ab/track"), "short");
    EXPECT_EQ(Run(QStringLiteral("C"), {shortOne}), CTransferJob::kDone);
    EXPECT_EQ(Tree(DriveHost(QLatin1Char('E'), U("音声データ/C"))), QStringList{U("track.ab□track")});
}

} // namespace

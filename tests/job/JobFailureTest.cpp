// Jobs that do not go well: a rip that stalls, a track ripped without data, a rip that cannot start,
// a copy cancelled, a card pulled, the destination's device gone, the disc changed during the copy,
// the CD drive pulled out during the rip, a destination that stops being ready. Each ends with its message,
// back in state 0, with no rips left behind.
#include "platform/files/CopyFaults.h"
#include "platform/files/SpaceFaults.h"
#include "platform/files/Volumes.h"
#include "platform/messages/ScriptedModalService.h"
#include "player/PlayerMessages.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "tests/job/JobFixture.h"
#include "tests/support/views/FakeProgress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

const QString kV10 = QStringLiteral("10.0.0.3646");
const QString kV11 = QStringLiteral("11.0.5721.5145");
const QString kDeviceId = QStringLiteral("USB\\VID_1234&PID_5678\\0001");

// Lets the queries a set holds go after a time of real time, unless it was let go before: a guard
// against a window that waits for a query that never returns.
class CReleaseAfter {
public:
    CReleaseAfter(CSpaceFaults& faults, std::chrono::seconds after)
        : m_thread([this, &faults, after] {
              std::unique_lock lock(m_mutex);
              if (!m_over.wait_for(lock, after, [this] { return m_done; })) {
                  m_released = true;
                  faults.Release();
              }
          }) {}
    ~CReleaseAfter() {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_over.notify_all();
        m_thread.join();
    }
    bool Released() {
        std::lock_guard lock(m_mutex);
        return m_released;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_over;
    bool m_done = false;
    bool m_released = false;
    std::thread m_thread;
};

class Failure : public CJobFixture {
protected:
    // The job ended, nothing of it is left, and the window is idle again.
    void EndedWith(const std::vector<std::string>& notices) {
        EXPECT_EQ(Notices(), notices);
        EXPECT_EQ(m_dlg->GetSyncState(), SYNC_INIT);
        EXPECT_FALSE(m_dlg->IsJobRunning());
        EXPECT_FALSE(m_dlg->IsTimerArmed(kEndOfJobTimer));
        EXPECT_FALSE(m_dlg->IsTimerArmed(kCopyPollTimer));
        EXPECT_FALSE(m_dlg->Destination().IsTransferRunning());
        EXPECT_FALSE(m_dlg->Source().IsProgressShown());
        EXPECT_FALSE(m_dlg->Destination().IsProgressShown());
        // Nothing comes in late either: the rip had stopped before the clean-up.
        Run(6000);
        EXPECT_TRUE(MusicFiles().isEmpty()) << MusicFiles().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(LibraryCount(QStringLiteral("TOC"), m_toc), 0);
        EXPECT_EQ(m_dlg->PendingRip(), -1);
    }
    // Holds the copy of the second file until a test lets it go (or the clock passes a minute).
    void HoldSecondCopy(CCopyFaults& faults) {
        faults.HoldBefore(QLatin1Char('E'), 2, ::GetTickCount() + 600000);
        Command(IDC_TRANSFER);
        ASSERT_TRUE(RunUntil([&] { return faults.IsHeld(); }));
        ASSERT_EQ(m_dlg->GetSyncState(), SYNC_SYNCING);
    }
    void AddCardDevice() {
        QFile ini(QDir(m_sandbox->EngineDir()).filePath(QStringLiteral("devices.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(
            QStringLiteral(
                "[device1]\nfriendlyName=Korvel DF-X1 - External Storage\ndeviceName=Korvel Digital Audio\n"
                "deviceId=%1\nserial=0001\npartnership=1\nconnected=true\nstatus=1\n"
                "syncState=2\ndrive=E\n")
                .arg(QString(kDeviceId).replace(QLatin1Char('\\'), QStringLiteral("\\\\")))
                .toUtf8());
        // The card's player file names the device, as the player writes it for a partnership.
        QFile info(Host(QStringLiteral("E:\\WMPInfo.xml")));
        ASSERT_TRUE(info.open(QIODevice::WriteOnly));
        info.write(QStringLiteral("<WMPInfo><DeviceId>%1</DeviceId></WMPInfo>\n").arg(kDeviceId).toUtf8());
    }
};

class StalledRip : public Failure, public ::testing::WithParamInterface<QString> {};

TEST_P(StalledRip, SixteenEqualReadingsEjectTheDiscAndSay1725Then1707) {
    m_config.faults.stallAtTrack = 2;
    m_ripAtWallClock = false; // the stall is the point: let the polls come quickly
    Ready(3, GetParam());
    ASSERT_TRUE(RunJob());
    EndedWith({"1725/500", "1707/501"});
    EXPECT_FALSE(m_sandbox->Volumes().DriveOf(QLatin1Char('D'))->present) << "the disc came out";
    EXPECT_TRUE(CardFiles().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(PlayerVersions, StalledRip, ::testing::Values(kV10, kV11), [](const auto& info) {
    return info.param.startsWith(QStringLiteral("10")) ? "V10" : "V11";
});

class RipWithoutData : public Failure, public ::testing::WithParamInterface<QString> {};

TEST_P(RipWithoutData, ATrackRippedWithoutDataStopsTheRipAndSays1707) {
    m_config.faults.zeroSizeTrack = 2;
    Ready(5, GetParam());
    ASSERT_TRUE(RunJob());
    EndedWith({"1707/501"});
    EXPECT_TRUE(CardFiles().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(PlayerVersions, RipWithoutData, ::testing::Values(kV10, kV11), [](const auto& info) {
    return info.param.startsWith(QStringLiteral("10")) ? "V10" : "V11";
});

// A drive that reports a disc but fails every read: no track makes progress, so the window takes
// the rip for stalled, ejects the disc and says the rip failed; nothing of it is kept.
TEST_F(Failure, ADiscThatCannotBeReadAtAllSays1725Then1707AndKeepsNothing) {
    m_config.faults.unreadableDisc = true;
    m_ripAtWallClock = false;
    Ready();
    ASSERT_TRUE(RunJob());
    EndedWith({"1725/500", "1707/501"});
    EXPECT_FALSE(m_sandbox->Volumes().DriveOf(QLatin1Char('D'))->present) << "the disc came out";
    EXPECT_TRUE(CardFiles().isEmpty());
}

TEST_F(Failure, ARipThatCannotStartSays1707) {
    Ready();
    MediaEngineFaults faults;
    faults.failingCalls = {QStringLiteral("startRip"), QStringLiteral("setTaskPane")};
    SetEngineFaults(faults);
    ASSERT_TRUE(RunJob());
    SetEngineFaults({});
    EndedWith({"1707/501"});
}

TEST_F(Failure, CancelInTheProgressWindowSays1709AndKeepsWhatWasCopied) {
    Ready();
    CCopyFaults faults;
    HoldSecondCopy(faults);
    ASSERT_TRUE(RunUntil([&] { return m_dlg->Destination().Progress() != nullptr; }));
    auto* progress = dynamic_cast<CFakeProgress*>(m_dlg->Destination().Progress());
    ASSERT_NE(progress, nullptr);
    progress->PressCancel();
    // The next poll asks the worker to stop and closes the progress window without waiting for it;
    // once the held file may go on it sees the stop: nothing of it lands, no other is begun.
    ASSERT_TRUE(RunUntil([&] { return !m_dlg->Destination().IsProgressShown(); }));
    EXPECT_TRUE(m_dlg->IsJobRunning());
    faults.Release();
    ASSERT_TRUE(RunUntil([&] { return !m_dlg->IsJobRunning(); }));
    EndedWith({"1709/1102"});
    EXPECT_EQ(CardFiles().size(), 1);
}

TEST_F(Failure, ACardPulledDuringTheCopySays1708) {
    Ready();
    CCopyFaults faults;
    faults.PullCard(QLatin1Char('E'), 2);
    ASSERT_TRUE(RunJob());
    EndedWith({"1708/501"});
}

TEST_F(Failure, TheDestinationsDeviceGoneDuringTheCopySays1708) {
    AddCardDevice();
    Ready();
    ASSERT_NE(m_dlg->Destination().DeviceAccess().Device(), nullptr)
        << "the card's device is the current one";
    CCopyFaults faults;
    HoldSecondCopy(faults);
    ComPtr<IMediaEngineTest> test = Test();
    ASSERT_EQ(test->SetDeviceConnected(kDeviceId, false), S_OK);
    m_loop.Pump();
    // The worker was asked to stop and the job marked failed at once, without waiting for it: the
    // end of the job waits for the worker (held in its file) before the clean-up.
    EXPECT_EQ(m_dlg->GetSyncState(), SYNC_ERROR);
    EXPECT_TRUE(m_dlg->Destination().IsTransferRunning());
    faults.Release();
    ASSERT_TRUE(RunUntil([&] { return !m_dlg->IsJobRunning(); }));
    EndedWith({"1708/501"});
    EXPECT_EQ(CardFiles().size(), 1) << "the file being copied is stopped, no other is begun";
}

TEST_F(Failure, ADeviceThatStopsSynchronisingDoesNotEndACopyThatStillRuns) {
    AddCardDevice();
    Ready();
    CCopyFaults faults;
    HoldSecondCopy(faults);
    ComPtr<IMediaEngineTest> test = Test();
    ASSERT_EQ(test->SetDeviceSyncState(kDeviceId, wmpssSynchronizing), S_OK);
    m_loop.Pump();
    ASSERT_EQ(test->SetDeviceSyncState(kDeviceId, wmpssStopped), S_OK);
    m_loop.Pump();
    // The copy is half way: it goes on, and its outcome is read once its worker has ended.
    EXPECT_EQ(m_dlg->GetSyncState(), SYNC_SYNCING);
    EXPECT_TRUE(m_dlg->IsTimerArmed(kCopyPollTimer));
    faults.Release();
    ASSERT_TRUE(RunUntil([&] { return !m_dlg->IsJobRunning(); }));
    EXPECT_EQ(Notices(), std::vector<std::string>{"1720/1102"});
    EXPECT_EQ(CardFiles().size(), 3);
}

TEST_F(Failure, ADiscChangedDuringTheCopyStopsItAndSays1708) {
    Ready();
    CCopyFaults faults;
    HoldSecondCopy(faults);
    TakeOut(QLatin1Char('D'));
    ASSERT_EQ(Test()->CheckMedia(), S_OK);
    m_loop.Pump();
    EXPECT_EQ(m_dlg->GetSyncState(), SYNC_ERROR) << "the job is failed at once, its worker asked to stop";
    faults.Release();
    ASSERT_TRUE(RunUntil([&] { return !m_dlg->IsJobRunning(); }));
    EndedWith({"1708/501"});
    EXPECT_EQ(CardFiles().size(), 1);
}

TEST_F(Failure, ACdDrivePulledOutDuringTheRipEndsTheJobAndPutsTheEarlierRipsBack) {
    InsertDisc(3);
    const QStringList earlier = RipEarlierRips();
    ASSERT_EQ(earlier.size(), 3);
    m_config.faults.stallAtTrack = 2; // the rip is inside track 2 when the drive goes
    ASSERT_TRUE(Start());
    ASSERT_TRUE(RunUntilReady());
    m_toc = Toc();
    Command(IDC_TRANSFER);
    ASSERT_TRUE(RunUntilState(SYNC_RIPPING));
    // The earlier rips are set aside; track 1 of this job is in the library.
    ASSERT_TRUE(RunUntil([&] { return LibraryCount(QStringLiteral("TOC"), m_toc) == 1; }));

    // USB cable out: the drive leaves the volume table with the disc still in it.
    ASSERT_TRUE(m_sandbox->Volumes().RemoveDrive(QLatin1Char('D')));
    ASSERT_EQ(Test()->CheckMedia(), S_OK);
    ASSERT_TRUE(WaitForRipEnd(10000)) << "the rip goes on without its drive";
    m_ripAtWallClock = false; // the window's polls see a rip that no longer moves
    ASSERT_TRUE(RunUntil([&] { return !m_dlg->IsJobRunning(); }));
    EXPECT_FALSE(Notices().empty());
    EXPECT_EQ(m_dlg->GetSyncState(), SYNC_INIT);
    EXPECT_FALSE(m_dlg->Source().IsProgressShown());
    Run(6000);
    EXPECT_EQ(MusicFiles(), earlier) << "the job's rips are gone, the user's are back";
    EXPECT_EQ(LibraryCount(QStringLiteral("TOC"), m_toc), 3);
    EXPECT_FALSE(QFileInfo::exists(Host(QStringLiteral("C:\\Users\\user\\Documents\\Orlen"))));
    EXPECT_TRUE(CardFiles().isEmpty());
    EXPECT_EQ(m_dlg->Source().GetState(), 0) << "no CD drive is left to list";
}

TEST_F(Failure, ADestinationNoLongerReadyWhenTheRipEndsSays1708) {
    Ready();
    Transfer();
    ASSERT_EQ(m_dlg->GetSyncState(), SYNC_RIPPING);
    m_dlg->Destination().SetState(CDAPAcc::kListed);
    ASSERT_TRUE(RunUntil([&] { return !m_dlg->IsJobRunning(); }));
    EndedWith({"1708/501"});
    EXPECT_TRUE(CardFiles().isEmpty());
}

TEST_F(Failure, ACopyThatCannotStartEndsTheJobAsFailed) {
    Ready();
    Command(IDC_TRANSFER);
    ASSERT_TRUE(RunUntilState(SYNC_SYNCING));
    // Between the rip's end and the copy's start the destination stops being usable.
    m_dlg->Destination().SetState(CDAPAcc::kListed);
    ASSERT_TRUE(RunUntil([&] { return !m_dlg->IsJobRunning(); }, 20000));
    EndedWith({"1708/501"});
    EXPECT_TRUE(CardFiles().isEmpty());
}

// The card's file system hangs: its free-space query does not return. The window thread never waits
// for it: the last figures stay for a moment, then the card counts as not ready, as one taken out;
// once the card answers again the window is ready again. (A window that waited would stay in the
// poll until the guard below lets the query go, and see the card ready all along.)
TEST_F(Failure, ACardWhoseFileSystemHangsNeverHoldsTheWindow) {
    Ready();
    const float free = m_dlg->Destination().FreeMegabytes();
    ASSERT_GT(free, 0.0f);
    CSpaceFaults faults;
    faults.Hang(QLatin1Char('E'));
    CReleaseAfter guard(faults, std::chrono::seconds(20));

    RunOnePoll();
    EXPECT_EQ(faults.Hanging(), 1);
    EXPECT_EQ(m_dlg->GetSyncState(), SYNC_WAIT) << "the last figures stand while the card is slow";
    EXPECT_EQ(m_dlg->Destination().FreeMegabytes(), free);
    Run(3 * kReadinessMs);
    EXPECT_EQ(faults.Hanging(), 1) << "a hung query is not asked again on top of itself";
    EXPECT_EQ(m_dlg->GetSyncState(), SYNC_INIT);
    EXPECT_NE(m_dlg->Destination().GetState(), CDAPAcc::kReady);
    EXPECT_FALSE(m_dlg->LastStatus().transfer);
    EXPECT_FALSE(guard.Released()) << "the window waited for the card";

    // The card answers again.
    faults.Release();
    ASSERT_TRUE(RunUntilReady());
    EXPECT_EQ(m_dlg->Destination().FreeMegabytes(), free);
    ASSERT_TRUE(RunJob());
    EXPECT_EQ(Notices(), std::vector<std::string>{"1720/1102"});
}

// Runs a check when a message box or a modal window of the job is shown.
class CWatchedModal : public CScriptedModalService {
public:
    std::function<void(const QString& what)> onShown;
    int MessageBox(HWND owner, const QString& text, const QString& caption, UINT type) override {
        if (onShown) {
            onShown(text);
        }
        return CScriptedModalService::MessageBox(owner, text, caption, type);
    }
    int RunModal(const QString& name, const std::function<int()>& run) override {
        if (onShown) {
            onShown(name);
        }
        return CScriptedModalService::RunModal(name, run);
    }
};

// A copy that fails while the card's player device synchronises: 1708 is shown, then the status,
// and only then is the device told to stop.
TEST_F(Failure, AFailedCopySays1708ThenShowsTheStatusThenStopsTheDevice) {
    AddCardDevice();
    Ready();
    const ComPtr<IWMPSyncDevice> device(m_dlg->Destination().DeviceAccess().Device());
    ASSERT_NE(device, nullptr);
    CCopyFaults faults;
    faults.HoldBefore(QLatin1Char('E'), 1, ::GetTickCount() + 600000);
    faults.FailCopy(QLatin1Char('E'), 1, ERROR_WRITE_FAULT);
    Command(IDC_TRANSFER);
    ASSERT_TRUE(RunUntil([&] { return faults.IsHeld(); }));
    ASSERT_EQ(Test()->SetDeviceSyncState(kDeviceId, wmpssSynchronizing), S_OK);
    m_loop.Pump();
    ASSERT_EQ(m_dlg->GetSyncState(), SYNC_SYNCING);

    auto syncing = [device] {
        WMPSyncState state = wmpssUnknown;
        return SUCCEEDED(device->get_syncState(&state)) && state == wmpssSynchronizing;
    };
    std::vector<std::string> seen;
    CWatchedModal watched;
    watched.onShown = [&](const QString& what) {
        seen.push_back((what == LoadString(IDS_COPY_FAILED) ? "1708" : what.toStdString()) +
                       (syncing() ? " syncing" : " stopped"));
    };
    m_dlg->onStatus = [&] {
        if (!seen.empty()) {
            seen.push_back(std::string("status ") + SyncStateName(m_dlg->GetSyncState()) +
                           (syncing() ? " syncing" : " stopped"));
        }
    };
    CPlatform services = CPlatform::Current();
    services.modal = &watched;
    {
        CPlatformScope scope(services);
        faults.Release();
        ASSERT_TRUE(RunUntil([&] { return !m_dlg->IsJobRunning(); }));
    }
    m_dlg->onStatus = nullptr;
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], "1708 syncing");
    EXPECT_EQ(seen[1], "status SYNC_ERROR syncing");
    EXPECT_EQ(seen[2], "status SYNC_INIT stopped");
    EXPECT_FALSE(syncing());
}

// A device that connects while the notice of a job that went well is open: the hint to put in
// another disc goes, as for any device that connects after a job.
TEST_F(Failure, ADeviceConnectedWhileTheEndNoticeIsOpenClearsTheFinishedHint) {
    AddCardDevice();
    {
        // Listed, not connected yet.
        QFile ini(QDir(m_sandbox->EngineDir()).filePath(QStringLiteral("devices.ini")));
        ASSERT_TRUE(ini.open(QIODevice::ReadWrite));
        QByteArray text = ini.readAll().replace("connected=true", "connected=false");
        ini.resize(0);
        ini.write(text);
    }
    Ready();
    CWatchedModal watched;
    bool connected = false;
    watched.onShown = [&](const QString& what) {
        if (what == QLatin1String("CAutoCloseDlg2")) {
            connected = SUCCEEDED(Test()->SetDeviceConnected(kDeviceId, true));
            m_loop.Pump(); // the notice's own loop runs the player's events
        }
    };
    CPlatform services = CPlatform::Current();
    services.modal = &watched;
    {
        CPlatformScope scope(services);
        ASSERT_TRUE(RunJob());
    }
    ASSERT_TRUE(connected);
    EXPECT_EQ(CardFiles().size(), 3);
    EXPECT_FALSE(m_dlg->Job().IsFinished());
    EXPECT_TRUE(m_dlg->LastStatus().setText);
    EXPECT_NE(m_dlg->LastStatus().text, LoadString(IDS_STATUS_NEXT_CD));
}

} // namespace

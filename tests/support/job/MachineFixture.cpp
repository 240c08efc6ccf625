#include "tests/support/job/MachineFixture.h"

#include "drive/PlayerContext.h"
#include "platform/com/ComBSTR.h"
#include "platform/files/Volumes.h"
#include "platform/registry/Registry.h"
#include "resources/StringTable.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QThread>

namespace {
const QString kPrefs = QStringLiteral("Software\\Microsoft\\MediaPlayer\\Preferences");
const QString kSettings = QStringLiteral("Software\\Korvel\\Tessaly");

QStringList FilesBelow(const QString& dir) {
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.append(QDir(dir).relativeFilePath(it.next()));
    }
    files.sort();
    return files;
}
} // namespace

void CMachineFixture::SetUp() {
    CEngineFixture::SetUp();
    if (HasFatalFailure()) {
        return;
    }
    CPlatform services = CPlatform::Current();
    services.modal = &m_modal;
    services.system = &m_system;
    m_windowScope = std::make_unique<CPlatformScope>(services);
    // The player installed, as the application's start-up checked.
    m_sandbox->Registry().SetDword(HKEY_CURRENT_USER, kSettings, QStringLiteral("First"), 0);
    m_sandbox->Registry().SetDword(HKEY_CURRENT_USER, kSettings, QStringLiteral("AutoSync"), 0);
}

void CMachineFixture::TearDown() {
    Finish();
    // A copy worker left in its write goes on once its hold is released: it must be gone before
    // the sandbox it writes into.
    for (int i = 0; i < 1000 && CDAPAcc::AbandonedTransfersRunning() > 0; ++i) {
        QThread::msleep(10);
    }
    EXPECT_EQ(CDAPAcc::AbandonedTransfersRunning(), 0) << "a copy worker still runs";
    m_loop.Pump();
    m_windowScope.reset();
    CEngineFixture::TearDown();
}

void CMachineFixture::InsertDisc(int tracks, double seconds, const QString& name) {
    TestDisc disc;
    disc.album = QStringLiteral("夏の記憶");
    disc.artist = QStringLiteral("山田花子");
    for (int i = 0; i < tracks; ++i) {
        disc.tracks.append({.seconds = seconds, .title = QStringLiteral("曲その%1").arg(i + 1)});
    }
    Insert(QLatin1Char('D'), MakeDisc(disc, name));
}

bool CMachineFixture::Start(const QString& version) {
    RegisterEngine(version);
    const bool ended = StartWindow();
    m_loop.Pump();
    // The fixture's helpers (drives, library, the engine's test interface) reach the window's player.
    m_player = PlayerContext().Player();
    return !ended;
}

void CMachineFixture::Finish() {
    m_player = nullptr;
    DestroyWindow();
}

void CMachineFixture::Run(DWORD ms, DWORD step) {
    RunUntil([] { return false; }, ms, step);
}

bool CMachineFixture::RunUntil(const std::function<bool()>& done, DWORD maxMs, DWORD step) {
    for (DWORD passed = 0;; passed += step) {
        m_loop.Pump();
        if (done()) {
            return true;
        }
        if (passed >= maxMs) {
            return false;
        }
        // The job's preparation sets the earlier rips' files aside on a thread of its own: the clock
        // waits for it, as it did while the same work ran on the window thread, so the job's timers
        // keep the same phases on every run.
        if (WindowJob() && WindowJob()->Source().IsSettingAside()) {
            m_loop.WaitForPosted(int(step));
            continue;
        }
        // Work the engine's threads hand over arrives in real time. While the player rips, virtual
        // time keeps pace with the wall clock, so the rip's polls see the progress it really makes,
        // and so does the end of a job that waits for the rip it asked to stop.
        const bool ripping = m_ripAtWallClock && WindowJob() &&
                             (WindowJob()->GetSyncState() == SYNC_RIPPING ||
                              (WindowJob()->IsJobRunning() && IsJobEndState(WindowJob()->GetSyncState()) &&
                               m_player && Test()->IsRipping()));
        m_loop.WaitForPosted(ripping ? int(step) : 1);
        m_loop.Pump();
        m_loop.Advance(step);
    }
}

bool CMachineFixture::RunUntilReady(DWORD maxMs) {
    return RunUntil([this] { return WindowJob()->GetSyncState() == SYNC_WAIT; }, maxMs);
}

bool CMachineFixture::RunJob(DWORD maxMs) {
    const int jobs = WindowJob()->JobLog().Jobs();
    Command(IDC_TRANSFER);
    return RunUntil(
        [&] {
            CSyncJob* job = WindowJob();
            return job->JobLog().Jobs() > jobs && !job->JobLog().Running() && !job->IsJobRunning();
        },
        maxMs);
}

void CMachineFixture::Command(int id, WORD code) {
    ::SendMessage(WindowHandle(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), code), 0);
}

void CMachineFixture::Transfer() {
    Command(IDC_TRANSFER);
    for (int n = 0; n < 2000 && WindowJob()->GetSyncState() == SYNC_PRE_RIPPING; ++n) {
        m_loop.WaitForPosted(10);
        m_loop.Pump();
    }
}

std::vector<std::string> CMachineFixture::Notices() const {
    static const UINT ids[] = {500,  501,  703,  704,  705,  706,  723,  1102, 1707,
                               1708, 1709, 1712, 1719, 1720, 1721, 1722, 1725, 315};
    std::vector<std::string> out;
    for (const auto& shown : m_modal.History()) {
        if (shown.name == QStringLiteral("CAutoCloseDlg2")) {
            out.push_back("1720/1102");
            continue;
        }
        if (shown.name != QStringLiteral("MessageBox")) {
            continue;
        }
        UINT text = 0;
        UINT caption = 0;
        for (UINT id : ids) {
            text = LoadString(id) == shown.text ? id : text;
            caption = LoadString(id) == shown.caption ? id : caption;
        }
        out.push_back(std::to_string(text) + "/" + std::to_string(caption));
    }
    return out;
}

QStringList CMachineFixture::ModalNames() const {
    QStringList names;
    for (const auto& shown : m_modal.History()) {
        names.append(shown.name);
    }
    return names;
}

QString CMachineFixture::CardHost() const {
    return Host(QStringLiteral("E:\\音声データ"));
}

QStringList CMachineFixture::CardFiles() const {
    return FilesBelow(CardHost());
}

QStringList CMachineFixture::MusicFiles() const {
    return FilesBelow(Host(QStringLiteral("C:\\Users\\user\\Music")));
}

long CMachineFixture::LibraryCount(const QString& attribute, const QString& value) const {
    IWMPMediaCollection* library = PlayerContext().Library();
    if (!library) {
        return -1;
    }
    ComPtr<IWMPPlaylist> list;
    if (FAILED(library->getByAttribute(CComBSTR(attribute), CComBSTR(value), &list)) || !list) {
        return -1;
    }
    return Count(list.Get());
}

std::optional<DWORD> CMachineFixture::Pref(const QString& name) const {
    return m_sandbox->Registry().GetDword(HKEY_CURRENT_USER, kPrefs, name);
}

std::optional<QString> CMachineFixture::PrefText(const QString& name) const {
    return m_sandbox->Registry().GetString(HKEY_CURRENT_USER, kPrefs, name);
}

void CMachineFixture::SetAutoSync(DWORD value) {
    m_sandbox->Registry().SetDword(HKEY_CURRENT_USER, kSettings, QStringLiteral("AutoSync"), value);
}

void CMachineFixture::SetFreeBytes(QChar letter, quint64 bytes) {
    CVolumes& volumes = m_sandbox->Volumes();
    // Well below the host's own free space, which also bounds a limited drive's free space.
    const quint64 big = quint64(1) << 30;
    volumes.SetCapacity(letter, big);
    ULONGLONG available = 0;
    ULONGLONG total = 0;
    ULONGLONG free = 0;
    ASSERT_TRUE(GetDiskFreeSpaceEx(QString(letter) + QStringLiteral(":\\"), &available, &total, &free));
    const quint64 used = total - free;
    const quint64 cluster = CVolumes::kClusterBytes;
    volumes.SetCapacity(letter, used + (bytes + cluster - 1) / cluster * cluster);
}

QStringList CMachineFixture::RipEarlierRips(const QString& version) {
    CreatePlayer(version);
    ComPtr<IWMPCdromRip> rip;
    const ComPtr<IWMPCdrom> drive = Drive(0);
    if (drive && SUCCEEDED(drive.As(&rip)) && rip) {
        EXPECT_EQ(rip->startRip(), S_OK);
    } else {
        ComPtr<IWMPPlayerServices> services;
        EXPECT_EQ(m_player.As(&services), S_OK);
        EXPECT_EQ(services->setTaskPane(CComBSTR(QStringLiteral("CopyFromCD?AutoCopy:0"))), S_OK);
    }
    EXPECT_TRUE(WaitForRipEnd());
    m_loop.Pump();
    ReleasePlayer();
    m_loop.Pump();
    return MusicFiles();
}

QString CMachineFixture::Toc() const {
    return Info(CdPlaylist(0).Get(), QStringLiteral("TOC"));
}

void CMachineFixture::SetEngineFaults(const MediaEngineFaults& faults) {
    ASSERT_EQ(Test()->SetFaults(faults), S_OK);
}

void CMachineFixture::Ready(int tracks, const QString& version) {
    InsertDisc(tracks);
    ASSERT_TRUE(Start(version));
    ASSERT_TRUE(RunUntilReady());
    m_toc = Toc();
}

bool CMachineFixture::RunUntilState(int32_t state, DWORD maxMs) {
    return RunUntil([&] { return WindowJob()->GetSyncState() == state; }, maxMs);
}

void CMachineFixture::RequestEndDuringARipThatWillNotStop() {
    const QString toc = Toc();
    MediaEngineFaults deaf;
    deaf.stallAtTrack = 2;
    deaf.failingCalls = {QStringLiteral("stopRip"), QStringLiteral("eject")};
    SetEngineFaults(deaf);
    m_ripAtWallClock = false;
    // Once the earlier rips are set aside, an entry of the disc is one of the job's rips.
    Transfer();
    ASSERT_EQ(WindowJob()->GetSyncState(), SYNC_RIPPING);
    ASSERT_TRUE(RunUntil([&] { return LibraryCount(QStringLiteral("TOC"), toc) >= 1; }));
    RequestWindowEnd();
}

LRESULT CMachineFixture::SendEvent(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(WindowHandle(), message, wParam, lParam);
}

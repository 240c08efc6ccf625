// The named mutex that keeps a second instance out, on the sandbox and on the host (lock files
// shared between processes), and the shell's "open" of a folder.
#include "platform/Platform.h"
#include "platform/files/Volumes.h"
#include "platform/system/HostSystemServices.h"
#include "platform/system/SimSystemServices.h"
#include "platform/win/LastError.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// One name shared by this process and its child probes, so both sides ask for the same mutex.
const QString kMutex = QStringLiteral("Global\\Global MUTEX for a test");

// CPlatformScope routes the global CreateMutex, CloseHandle and GetLastError to sim for this
// block. The first creator gets error 0, a second gets a handle as well but ERROR_ALREADY_EXISTS;
// once both handles close the mutex is no longer held, and a second close of one handle fails.
TEST(SimSystem, MutexOutcomesFollowTheScript) {
    CSimSystemServices sim;
    CPlatform services{.system = &sim};
    CPlatformScope scope(services);

    HANDLE first = CreateMutex(nullptr, TRUE, kMutex);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), 0u);
    HANDLE second = CreateMutex(nullptr, TRUE, kMutex);
    EXPECT_NE(second, nullptr) << "an existing mutex still gives a handle";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_TRUE(CloseHandle(first));
    EXPECT_FALSE(sim.IsMutexHeld(kMutex));
    EXPECT_FALSE(CloseHandle(first)) << "a handle closes once";

    // forcedMutexError makes the next CreateMutex give a null handle and that error.
    sim.forcedMutexError = ERROR_ACCESS_DENIED;
    EXPECT_EQ(CreateMutex(nullptr, TRUE, kMutex), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// The mutex is asked for by a second process: this test binary again, running only the probe below.
TEST(HostSystem, ASecondProcessSeesTheMutexAsExistingUntilTheFirstCloses) {
    // The lock folder is a fresh temporary one, so no other run's lock files can be seen.
    CTempDir tmp;
    CHostSystemServices host(tmp.Path());
    CPlatform services{.system = &host};
    CPlatformScope scope(services);

    HANDLE mine = CreateMutex(nullptr, TRUE, kMutex);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(GetLastError(), 0u);
    // On the host the mutex is backed by a lock file, whose path LockPathOf gives; it exists while
    // the mutex is held.
    EXPECT_TRUE(QFile::exists(host.LockPathOf(kMutex)));

    // Another process asks for the same mutex through this very binary.
    auto askFromOtherProcess = [&]() {
        QProcess other;
        other.setProgram(QCoreApplication::applicationFilePath());
        // The probe's name starts with DISABLED_, which gtest skips unless told to run disabled
        // tests as well.
        other.setArguments({QStringLiteral("--gtest_filter=HostSystem.DISABLED_ChildProcessProbe"),
                            QStringLiteral("--gtest_also_run_disabled_tests")});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The lock folder travels in the environment, since the arguments carry only gtest's
        // filter.
        env.insert(QStringLiteral("OLLIVANE_PROBE_LOCK_DIR"), tmp.Path());
        other.setProcessEnvironment(env);
        other.start();
        EXPECT_TRUE(other.waitForFinished(30000));
        return QString::fromUtf8(other.readAllStandardOutput());
    };
    // The child prints its last error as a number: while this process holds the mutex it must
    // print the code of an existing mutex, and after CloseHandle it must print 0.
    EXPECT_TRUE(askFromOtherProcess().contains(QStringLiteral("probe: 183")));
    EXPECT_TRUE(CloseHandle(mine));
    EXPECT_TRUE(askFromOtherProcess().contains(QStringLiteral("probe: 0")));
}

// Runs only as the child of the test above (disabled in a normal run).
TEST(HostSystem, DISABLED_ChildProcessProbe) {
    // Started without the parent's environment, the probe fails at once instead of running on some
    // other lock folder.
    const QString dir = qEnvironmentVariable("OLLIVANE_PROBE_LOCK_DIR");
    ASSERT_FALSE(dir.isEmpty());
    CHostSystemServices host(dir);
    CPlatform services{.system = &host};
    CPlatformScope scope(services);
    HANDLE h = CreateMutex(nullptr, TRUE, kMutex);
    std::printf("probe: %u\n", static_cast<unsigned>(GetLastError()));
    std::fflush(stdout);
    if (h) {
        CloseHandle(h);
    }
}

// Runs this binary again as a probe (disabled in a normal run) in `mode` on the lock folder `dir`.
class CProbe {
public:
    // The child starts at construction; the destructor kills one still running, so a failed test
    // leaves no process holding the lock.
    CProbe(const QString& mode, const QString& dir) {
        m_process.setProgram(QCoreApplication::applicationFilePath());
        m_process.setArguments({QStringLiteral("--gtest_filter=HostSystem.DISABLED_LockProbe"),
                                QStringLiteral("--gtest_also_run_disabled_tests")});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("OLLIVANE_PROBE_LOCK_DIR"), dir);
        env.insert(QStringLiteral("OLLIVANE_PROBE_MODE"), mode);
        m_process.setProcessEnvironment(env);
        m_process.start();
    }
    ~CProbe() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    // Output so far, the Qt event loop of this process running meanwhile (the owner answers from it).
    QString WaitFor(const QString& text, int timeoutMs = 30000) {
        QDeadlineTimer deadline(timeoutMs);
        // Each round spends up to 10 ms on events and up to 10 ms waiting for output. It stops
        // when the text appears, at the deadline, or when the child has ended, after one last read
        // to catch what it wrote before exiting. All output so far is returned, so callers check
        // it with contains.
        while (!m_output.contains(text) && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            m_process.waitForReadyRead(10);
            m_output += QString::fromUtf8(m_process.readAllStandardOutput());
            if (m_process.state() == QProcess::NotRunning) {
                m_output += QString::fromUtf8(m_process.readAllStandardOutput());
                break;
            }
        }
        return m_output;
    }
    QProcess& Process() { return m_process; }

private:
    QProcess m_process;
    QString m_output;
};

// The owner is killed with SIGKILL, so none of its own cleanup runs and its lock file stays. A
// later CreateMutex must still succeed with error 0, so a held mutex is not judged by the lock
// file existing.
TEST(HostSystem, AnOwnerThatWasKilledNeverKeepsALaterStartOut) {
    CTempDir tmp;
    CProbe owner(QStringLiteral("hold"), tmp.Path());
    ASSERT_TRUE(owner.WaitFor(QStringLiteral("probe: holds")).contains(QStringLiteral("probe: holds")));

    CHostSystemServices host(tmp.Path());
    CPlatform services{.system = &host};
    CPlatformScope scope(services);
    HANDLE seen = CreateMutex(nullptr, TRUE, kMutex);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(seen);

    ASSERT_EQ(::kill(static_cast<pid_t>(owner.Process().processId()), SIGKILL), 0);
    ASSERT_TRUE(owner.Process().waitForFinished(10000));
    ASSERT_TRUE(QFile::exists(host.LockPathOf(kMutex))) << "the lock file itself stays";
    HANDLE mine = CreateMutex(nullptr, TRUE, kMutex);
    EXPECT_NE(mine, nullptr);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_TRUE(CloseHandle(mine));
}

// The handler registered here is what the owner runs when a later start asks it to come forward.
// The child prints the value BringMutexOwnerForward returns: 1 while this process owns the mutex,
// 0 once it has closed it, and the handler must have run exactly once in all.
TEST(HostSystem, ALaterStartAsksTheOwnerToComeForward) {
    CTempDir tmp;
    CHostSystemServices host(tmp.Path());
    CPlatform services{.system = &host};
    CPlatformScope scope(services);
    int asked = 0;
    SetBringForwardHandler([&asked] { ++asked; });
    HANDLE mine = CreateMutex(nullptr, TRUE, kMutex);
    ASSERT_NE(mine, nullptr);

    CProbe later(QStringLiteral("forward"), tmp.Path());
    EXPECT_TRUE(
        later.WaitFor(QStringLiteral("probe: forward 1")).contains(QStringLiteral("probe: forward 1")));
    EXPECT_EQ(asked, 1);

    // Nobody owns it any more: the later start gets no answer and carries on.
    EXPECT_TRUE(CloseHandle(mine));
    CProbe alone(QStringLiteral("forward"), tmp.Path());
    EXPECT_TRUE(
        alone.WaitFor(QStringLiteral("probe: forward 0")).contains(QStringLiteral("probe: forward 0")));
    EXPECT_EQ(asked, 1);
}

// Runs only as the child of the tests above (disabled in a normal run).
TEST(HostSystem, DISABLED_LockProbe) {
    const QString dir = qEnvironmentVariable("OLLIVANE_PROBE_LOCK_DIR");
    ASSERT_FALSE(dir.isEmpty());
    CHostSystemServices host(dir);
    CPlatform services{.system = &host};
    CPlatformScope scope(services);
    if (qEnvironmentVariable("OLLIVANE_PROBE_MODE") == QStringLiteral("hold")) {
        HANDLE h = CreateMutex(nullptr, TRUE, kMutex);
        std::printf("probe: %s\n", h && GetLastError() == 0 ? "holds" : "does not hold");
        // The flush is needed here because the child ends by being killed, so buffered output
        // would never reach the parent.
        std::fflush(stdout);
        QThread::sleep(60); // until killed
        return;
    }
    std::printf("probe: forward %d\n", BringMutexOwnerForward(kMutex));
    std::fflush(stdout);
}

// Two service objects are used directly, without a scope; the shared lock folder is their only
// link. While first holds, second sees the mutex as existing; after first closes, second creates
// it with error 0.
TEST(SimSystem, WithALockFolderTheMutexHoldsAcrossServiceSets) {
    // Two programs on one sandbox each have their own services; the folder is what they share.
    CTempDir tmp;
    CSimSystemServices first;
    CSimSystemServices second;
    first.SetLockFolder(tmp.Path());
    second.SetLockFolder(tmp.Path());
    HANDLE held = first.CreateMutex(kMutex);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(GetLastError(), 0u);
    HANDLE seen = second.CreateMutex(kMutex);
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(second.CloseHandle(seen));
    EXPECT_TRUE(first.CloseHandle(held));
    HANDLE now = second.CreateMutex(kMutex);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_TRUE(second.CloseHandle(now));
}

TEST(HostSystem, ReportsACurrentNtWorkstation) {
    CHostSystemServices host;
    OSVERSIONINFOEX info;
    ASSERT_TRUE(host.GetVersionEx(&info));
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_GE(info.dwMajorVersion, 6u);
}

TEST(SimSystem, ShellOpenIsRecordedAndOtherVerbsRefused) {
    CSimSystemServices sim;
    CPlatform services{.system = &sim};
    CPlatformScope scope(services);
    // As in Win32, a ShellExecute result above 32 means success and 32 or below failure; only the
    // "open" is recorded. The wait cursor counts depth: two begins and one end leave 1.
    EXPECT_GT(ShellExecute(nullptr, QStringLiteral("open"), QStringLiteral("E:\\"), {}, {}, 1), 32);
    EXPECT_LE(ShellExecute(nullptr, QStringLiteral("print"), QStringLiteral("E:\\"), {}, {}, 1), 32);
    EXPECT_EQ(sim.openedFolders, QStringList{QStringLiteral("E:\\")});
    BeginWaitCursor();
    BeginWaitCursor();
    EndWaitCursor();
    EXPECT_EQ(sim.waitCursorDepth, 1);
}

TEST(SimSystem, OnlyHttpAndHttpsAddressesOpenAsWebPages) {
    CSimSystemServices sim;
    CPlatform services{.system = &sim};
    CPlatformScope scope(services);
    const struct {
        QString target;
        bool page;
    } cases[] = {
        {QStringLiteral("https://musicbrainz.org/cdtoc/attach?toc=1+2+3&tracks=1&id=x"), true},
        {QStringLiteral("HTTP://127.0.0.1:8080/cdtoc/attach"), true},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("httpx://example"), false},
        {QStringLiteral("C:\\Users\\user\\https:"), false},
    };
    // IsWebAddress and the open path must agree: a page target goes to openedPages, and every
    // other target, even one that is no folder, goes to openedFolders. The scheme is matched
    // without regard to case, so HTTP counts, while httpx and an "https:" inside a path do not.
    for (const auto& c : cases) {
        EXPECT_EQ(IsWebAddress(c.target), c.page) << c.target.toStdString();
        ShellExecute(nullptr, QStringLiteral("open"), c.target, {}, {}, 1);
        EXPECT_EQ(sim.openedPages.contains(c.target), c.page) << c.target.toStdString();
        EXPECT_EQ(sim.openedFolders.contains(c.target), !c.page) << c.target.toStdString();
    }
}

} // namespace

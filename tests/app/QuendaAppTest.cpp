// The application start: single instance, system and player checks, installer defaults, and the
// main window's run with the player's preferences taken over and given back.
#include "app/QuendaApp.h"

#include "controller/QuendaDlg.h"
#include "job/PreferenceSteps.h"
#include "job/SettingsStore.h"
#include "mediaengine/MediaEngine.h"
#include "platform/Platform.h"
#include "platform/container/ControlFactoryRegistration.h"
#include "platform/files/Volumes.h"
#include "platform/messages/QtMessageLoop.h"
#include "platform/messages/ScriptedModalService.h"
#include "platform/registry/Registry.h"
#include "platform/sandbox/Sandbox.h"
#include "platform/system/SimSystemServices.h"
#include "platform/win/LastError.h"
#include "platform/windows/WindowTable.h"
#include "player/WmpRegAcc.h"
#include "resources/StringTable.h"
#include "tests/support/TempDir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The player's preference key under the current user; the fixture seeds four values here that the
// run tests expect to read back unchanged after a run.
const QString kPrefs = QStringLiteral("Software\\Microsoft\\MediaPlayer\\Preferences");
// The program's own settings key: read under the current user for Model, First and AppliedBackups,
// and under the local machine for installer defaults.
const QString kSettings = QStringLiteral("Software\\Korvel\\Tessaly");

// A mutex that cannot be made for a reason other than another user's copy.
class CNoMutexSystem : public CSimSystemServices {
public:
    // Fails with an error other than access denied, so the start cannot tell whether another
    // instance exists; the tests that use it expect the program to run anyway and to leave
    // leftover backups untouched.
    HANDLE CreateMutex(const QString&) override {
        SetLastError(ERROR_INVALID_FUNCTION);
        return nullptr;
    }
};

// A demo machine with a player of version 11 and the user's own rip preferences.
class QuendaAppTest : public ::testing::Test {
protected:
    // Every test starts from the plain simulated system; a test that needs another one calls Build
    // again.
    void SetUp() override { Build(std::make_unique<CSimSystemServices>()); }

    void Build(std::unique_ptr<CSimSystemServices> system) {
        // The engine registration and the platform scope go before the system is replaced, since
        // the services handed to the scope refer to it through m_system.get().
        m_engine.reset();
        m_scope.reset();
        m_system = std::move(system);
        // Each Build creates the sandbox again at the same path inside the temporary folder, then
        // loads its drives into m_volumes.
        m_box = m_tmp.File(QStringLiteral("box"));
        ASSERT_TRUE(CSandbox::CreateDefault(m_box, nullptr));
        ASSERT_TRUE(m_volumes.LoadSandbox(m_box));
        // Installed flag 1 with a four-part version is the baseline that passes the start's
        // checks; the refusal cases vary exactly these two values.
        SetPlayer(1, QStringLiteral("11,0,5721,5145"));
        m_registry.SetDword(HKEY_CURRENT_USER, kPrefs, QStringLiteral("ForceOnline"), 0);
        m_registry.SetDword(HKEY_CURRENT_USER, kPrefs, QStringLiteral("MP3RecordRate"), 192000);
        m_registry.SetDword(HKEY_CURRENT_USER, kPrefs, QStringLiteral("AutoCopyCD"), 1);
        m_registry.SetString(HKEY_CURRENT_USER, kPrefs, QStringLiteral("CDRecordFileDetail"),
                             QStringLiteral("*Album;*SongTitle"));
        // Built only after the registry, volumes and system are ready, because the scope on the
        // next line is made from this struct.
        m_services = CPlatform{.registry = &m_registry,
                               .volumes = &m_volumes,
                               .loop = &m_loop,
                               .windows = &m_windows,
                               .system = m_system.get(),
                               .modal = &m_modal};
        m_scope = std::make_unique<CPlatformScope>(m_services);
        // The player the main window hosts: the real engine, its library beside the sandbox.
        MediaEngineConfig engine;
        engine.engineDir = m_box + QStringLiteral("/engine");
        engine.backends = DefaultMediaEngineBackends();
        // Registers the engine's factory under the player's class id, so the control the main
        // window hosts comes from this engine for as long as m_engine lives.
        m_engine = std::make_unique<CControlFactoryRegistration>(QString::fromUtf16(kWmpPlayerClsidText),
                                                                 MediaEngineFactory(engine));
    }

    void SetPlayer(std::optional<DWORD> installed, std::optional<QString> version) {
        // The whole setup key is deleted first, so an empty optional really leaves that value
        // absent instead of keeping one from an earlier case.
        m_registry.DeleteTree(HKEY_LOCAL_MACHINE, CWmpRegAcc::PlayerSetupKey());
        if (installed) {
            m_registry.SetDword(HKEY_LOCAL_MACHINE, CWmpRegAcc::PlayerSetupKey(),
                                QStringLiteral("IsInstalled"), *installed);
        }
        if (version) {
            m_registry.SetString(HKEY_LOCAL_MACHINE, CWmpRegAcc::PlayerSetupKey(), QStringLiteral("Version"),
                                 *version);
        }
    }
    // Only the platform and version numbers change; the rest of the simulated system's version
    // record stays as it was.
    void SetOs(DWORD platform, DWORD major, DWORD minor) {
        m_system->version.dwPlatformId = platform;
        m_system->version.dwMajorVersion = major;
        m_system->version.dwMinorVersion = minor;
    }
    // The message boxes shown, as "text id/caption id/type" of the string table.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const auto& shown : m_modal.History()) {
            if (shown.name != QStringLiteral("MessageBox")) {
                continue;
            }
            // An id stays 0 when no listed string matches, so an unknown box still shows up as
            // "0/..."; if two ids load the same string, the later one in the list wins.
            UINT text = 0, caption = 0;
            for (UINT id : {500u, 501u, 700u, 701u, 702u, 1102u}) {
                text = LoadString(id) == shown.text ? id : text;
                caption = LoadString(id) == shown.caption ? id : caption;
            }
            out.push_back(std::to_string(text) + "/" + std::to_string(caption) + "/" +
                          std::to_string(shown.type));
        }
        return out;
    }
    // Looks only at the recorded history, so m_modal.Clear() between cases also resets this
    // answer.
    bool MainWindowRan() const {
        for (const auto& shown : m_modal.History()) {
            if (shown.name == QStringLiteral("CQuendaDlg")) {
                return true;
            }
        }
        return false;
    }
    QString WriteLeftover(const QByteArray& content) {
        // The documents folder of the sandbox's C drive, where leftover backups are looked for;
        // the cleanup check later lists the same folder with the WmpBackup* pattern.
        const QString file = m_box + QStringLiteral("/drives/C/Users/user/Documents/WmpBackup00.reg");
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(content) == content.size());
        return file;
    }
    void RunMainWindowClosingAtOnce() {
        m_modal.Answer(0); // really run the main window
        CQuendaApp app;
        // The hook closes the window on the event loop's first turn, so InitInstance returns after
        // one full run of the main window.
        app.SetMainWindowHook([](CQuendaDlg& dialog) {
            QTimer::singleShot(0, &dialog,
                               [&dialog] { ::SendMessage(dialog.Handle(), WM_COMMAND, IDC_CLOSE, 0); });
        });
        app.InitInstance();
        EXPECT_TRUE(MainWindowRan());
    }
    // Empty when the value is absent, so a comparison with a number also fails when the value was
    // deleted.
    std::optional<DWORD> Pref(const char* name) {
        return m_registry.GetDword(HKEY_CURRENT_USER, kPrefs, QLatin1String(name));
    }

    // Members are destroyed in reverse order: the scope goes first, then the engine registration
    // and the system, and m_tmp last, so the sandbox is removed only after everything using it is
    // gone.
    CTempDir m_tmp;
    QString m_box;
    CRegistry m_registry;
    CVolumes m_volumes;
    CWindowTable m_windows;
    CQtMessageLoop m_loop;
    CScriptedModalService m_modal;
    std::unique_ptr<CSimSystemServices> m_system;
    std::unique_ptr<CControlFactoryRegistration> m_engine;
    CPlatform m_services;
    std::unique_ptr<CPlatformScope> m_scope;
};

// Rows 1 and 2 share version 4.10 and differ only in build and service-pack string, yet get
// different classes; platforms 0 and 3 give 0 even with 5.1, and on platform 2 every version from
// 5.3 up gives 255.
TEST(QuendaAppOsClass, VersionRecordsMapToTheirClass) {
    struct Case {
        DWORD platform, major, minor, build;
        const char* servicePack;
        int32_t osClass;
    };
    const Case cases[] = {
        {1, 4, 10, 0x040A0000 | 1998, "", 6},
        {1, 4, 10, 0x040A0000 | 2222, " A ", 7},
        {1, 4, 90, 0x045A0000 | 3000, "", 8},
        {1, 4, 0, 950, "", 0},
        {1, 5, 0, 0x040A0000, "", 0},
        {2, 4, 0, 1381, "", 0},
        {2, 5, 0, 2195, "", 9},
        {2, 5, 1, 2600, "", 10},
        {2, 5, 2, 3790, "", 11},
        {2, 5, 3, 0, "", 255},
        {2, 6, 1, 7601, "", 255},
        {2, 10, 0, 19045, "", 255},
        {0, 5, 1, 2600, "", 0},
        {3, 5, 1, 2600, "", 0},
    };
    for (const Case& c : cases) {
        OSVERSIONINFOEX info;
        info.dwPlatformId = c.platform;
        info.dwMajorVersion = c.major;
        info.dwMinorVersion = c.minor;
        info.dwBuildNumber = c.build;
        info.szCSDVersion = QString::fromLatin1(c.servicePack);
        EXPECT_EQ(CQuendaApp::OsClassOf(info), c.osClass)
            << c.platform << " " << c.major << "." << c.minor << " build " << std::hex << c.build;
    }
    // Of the classes the table produces, only 10, 11 and 255 are accepted, so 9 and every class of
    // platform 1 are refused.
    for (int32_t accepted : {10, 11, 255}) {
        EXPECT_TRUE(CQuendaApp::IsSupportedOsClass(accepted));
    }
    for (int32_t refused : {0, 6, 7, 8, 9, 12}) {
        EXPECT_FALSE(CQuendaApp::IsSupportedOsClass(refused));
    }
}

// An access-denied mutex error counts as a copy run by another user: a single box, no main window,
// and exit code 1.
TEST_F(QuendaAppTest, AnotherUsersCopyShowsMessage700Only) {
    m_system->forcedMutexError = ERROR_ACCESS_DENIED;
    CQuendaApp app;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(Boxes(), std::vector<std::string>{"700/500/16"});
    EXPECT_FALSE(MainWindowRan());
    EXPECT_EQ(app.ExitCode(), 1);
}

// The window with the program's title is placed behind another one, so that bringing it forward
// can be observed.
TEST_F(QuendaAppTest, ASecondStartRaisesTheFirstWindowSilently) {
    CWindowTable::Window first;
    first.title = LoadString(1102);
    first.visible = true;
    const HWND firstWindow = m_windows.Create(first);
    CWindowTable::Window other;
    other.title = QStringLiteral("Other");
    m_windows.BringToFront(m_windows.Create(other));

    // Holding the named mutex here makes the test the first instance, so InitInstance finds the
    // mutex taken.
    ASSERT_NE(CreateMutex(nullptr, TRUE, CQuendaApp::MutexName()), nullptr); // the first instance
    CQuendaApp app;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(m_modal.History().empty());
    EXPECT_EQ(m_windows.Foreground(), firstWindow);
    EXPECT_EQ(app.ExitCode(), 0);
    // Zero shows that the window found by its title was enough, so no request was sent to its
    // owner.
    EXPECT_EQ(m_system->bringForwardRequests, 0);

    // Without the first window's title to find (it lives in another process), its owner is asked;
    // still silent.
    m_windows.Destroy(firstWindow);
    CQuendaApp again;
    EXPECT_FALSE(again.InitInstance());
    EXPECT_TRUE(m_modal.History().empty());
    EXPECT_EQ(m_system->bringForwardRequests, 1);
}

// A backup left by a run that ended without giving the preferences back.
const QByteArray kLeftover = "Windows Registry Editor Version 5.00\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Microsoft\\MediaPlayer\\Preferences]\r\n"
                             "\"AutoCopyCD\"=dword:00000005\r\n";

// The leftover holds AutoCopyCD 5 where the fixture has 1; reading 5 after the run shows the
// leftover went back before this run backed up the user's values, and its file is gone.
TEST_F(QuendaAppTest, ARunHoldingTheMutexGivesBackLeftoverBackupsFirst) {
    const QString file = WriteLeftover(kLeftover);
    RunMainWindowClosingAtOnce();
    EXPECT_EQ(Pref("AutoCopyCD"), 5u) << "the leftover's value, backed up and given back";
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(QuendaAppTest, ALeftoverThatCannotBeDeletedIsGivenBackOnce) {
    const QString file = WriteLeftover(kLeftover);
    // The documents folder's drive refuses to delete anything (a folder the user may not write).
    auto writable = [this](bool on) {
        std::optional<CVolumes::Drive> c = m_volumes.DriveOf(QLatin1Char('C'));
        ASSERT_TRUE(c);
        c->readOnly = !on;
        ASSERT_TRUE(m_volumes.SetDrive(*c));
    };
    writable(false);
    RunMainWindowClosingAtOnce();
    EXPECT_EQ(Pref("AutoCopyCD"), 5u) << "given back at this start";
    // The file stays, so the program must remember that it was already applied; the starts below
    // must not apply it again.
    EXPECT_TRUE(QFile::exists(file));

    // The user changes the value; the next starts leave it as it is.
    m_registry.SetDword(HKEY_CURRENT_USER, kPrefs, QStringLiteral("AutoCopyCD"), 9);
    // Two further starts, both with the undeletable file still there, check that the user's 9
    // survives more than once.
    for (int start = 0; start < 2; ++start) {
        m_modal.Clear();
        RunMainWindowClosingAtOnce();
        EXPECT_EQ(Pref("AutoCopyCD"), 9u) << "start " << start;
        // MP3RecordRate back at 192000 also shows that each of these runs gave its own take-over
        // back.
        EXPECT_EQ(Pref("MP3RecordRate"), 192000u);
    }

    // Once the files can go, they go, and nothing of them stays in the registry.
    writable(true);
    m_modal.Clear();
    RunMainWindowClosingAtOnce();
    EXPECT_EQ(Pref("AutoCopyCD"), 9u);
    // Hidden entries are listed too, so no backup may stay behind in any form.
    EXPECT_TRUE(QDir(m_box + QStringLiteral("/drives/C/Users/user/Documents"))
                    .entryList({QStringLiteral("WmpBackup*")}, QDir::AllEntries | QDir::Hidden)
                    .isEmpty());
    // No AppliedBackups key may remain under the program's settings once the files are gone.
    HKEY key = nullptr;
    EXPECT_NE(
        RegOpenKeyEx(HKEY_CURRENT_USER, kSettings + QStringLiteral("\\AppliedBackups"), 0, KEY_READ, &key),
        ERROR_SUCCESS);
}

TEST_F(QuendaAppTest, LeftoversComeBackInTheOrderOfTheirRunsAfterACopyOfTheFolder) {
    // Two runs killed one after the other: the first backed up the user's values, the second ours.
    for (int run = 0; run < 2; ++run) {
        CWmpRegAcc killed;
        killed.OverridePreferences();
    }
    // AutoCopyCD reads 0 after the overrides, so the fixture's 1 survives only in the first run's
    // backup.
    ASSERT_EQ(Pref("AutoCopyCD"), 0u);
    // Copied to a new folder and back: the second run's file is now the older one.
    const QString documents = m_box + QStringLiteral("/drives/C/Users/user/Documents/");
    // Setting the modification times gives the files ages that contradict their numbers: 00 was
    // written 10 seconds ago and 01 600 seconds ago.
    for (const auto& [name, age] : {std::pair{"WmpBackup00.reg", 10}, std::pair{"WmpBackup01.reg", 600}}) {
        QFile copy(documents + QLatin1String(name));
        ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            copy.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime));
    }
    RunMainWindowClosingAtOnce();
    // The user's 1, 192000 and naming come back despite the misleading ages, and both files are
    // deleted.
    EXPECT_EQ(Pref("AutoCopyCD"), 1u);
    EXPECT_EQ(Pref("MP3RecordRate"), 192000u);
    EXPECT_EQ(m_registry.GetString(HKEY_CURRENT_USER, kPrefs, QStringLiteral("CDRecordFileDetail")),
              QStringLiteral("*Album;*SongTitle"));
    EXPECT_FALSE(QFile::exists(documents + QStringLiteral("WmpBackup00.reg")));
    EXPECT_FALSE(QFile::exists(documents + QStringLiteral("WmpBackup01.reg")));
}

TEST_F(QuendaAppTest, ARunWithoutTheMutexLeavesLeftoverBackupsAlone) {
    // Another run may be alive and own that file.
    Build(std::make_unique<CNoMutexSystem>());
    const QString file = WriteLeftover(kLeftover);
    RunMainWindowClosingAtOnce();
    EXPECT_EQ(Pref("AutoCopyCD"), 1u);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), kLeftover);
}

// Only what was shown matters here: no box appears and the main window still runs; the result of
// InitInstance is not checked.
TEST_F(QuendaAppTest, WithoutAMutexTheProgramStillRuns) {
    Build(std::make_unique<CNoMutexSystem>());
    CQuendaApp app;
    app.InitInstance();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(MainWindowRan());
}

TEST_F(QuendaAppTest, UnsupportedSystemsAndOldPlayersAreRefused) {
    struct Case {
        const char* what;
        DWORD major, minor;
        std::optional<DWORD> installed;
        std::optional<QString> version;
        std::vector<std::string> boxes;
    };
    // Only NT 5.0 and the player checks produce boxes; NT 6.1 and NT 5.2 with player 10 pass, so
    // those cases expect the main window to run instead. A missing version, a five-part version
    // and IsInstalled 0 are refused the same way as player 9.
    const Case cases[] = {
        {"NT 5.0", 5, 0, 1, QStringLiteral("11,0"), {"701/1102/16"}},
        {"NT 6.1", 6, 1, 1, QStringLiteral("11,0"), {}},
        {"NT 5.2 with player 10", 5, 2, 1, QStringLiteral("10,0,0,3646"), {}},
        {"player 9", 5, 1, 1, QStringLiteral("9,0,0,4503"), {"702/1102/16"}},
        {"no version", 5, 1, 1, std::nullopt, {"702/1102/16"}},
        {"version too long", 5, 1, 1, QStringLiteral("11,0,5721,5145,1"), {"702/1102/16"}},
        {"not installed", 5, 1, 0, QStringLiteral("11,0"), {"702/1102/16"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Forgets the previous case's boxes, so Boxes() and MainWindowRan() see this case only.
        m_modal.Clear();
        SetOs(VER_PLATFORM_WIN32_NT, c.major, c.minor);
        SetPlayer(c.installed, c.version);
        CQuendaApp app;
        EXPECT_FALSE(app.InitInstance());
        EXPECT_EQ(Boxes(), c.boxes);
        EXPECT_EQ(MainWindowRan(), c.boxes.empty());
        EXPECT_EQ(app.ExitCode(), c.boxes.empty() ? 0 : 1);
        // Whether refused or run, each case must leave the mutex released, the wait cursor undone
        // and no registry handle open.
        EXPECT_FALSE(m_system->IsMutexHeld(CQuendaApp::MutexName()));
        EXPECT_EQ(m_system->waitCursorDepth, 0);
        EXPECT_EQ(m_registry.OpenHandleCount(), 0);
    }
}

// The local machine key is read through the view that matches the system: on 5.1 the plain key
// gives Model 1 and AutoSync 1, on 5.2 the Wow6432Node key gives Model 2 and no AutoSync, which
// reads as 0.
TEST_F(QuendaAppTest, InstallerDefaultsComeFromTheKeyOfTheSystemsView) {
    const QString normal = QStringLiteral("Software\\Korvel\\Tessaly");
    const QString wow = QStringLiteral("Software\\Wow6432Node\\Korvel\\Tessaly");
    m_registry.SetDword(HKEY_LOCAL_MACHINE, normal, QStringLiteral("Model"), 1);
    m_registry.SetDword(HKEY_LOCAL_MACHINE, normal, QStringLiteral("AutoSync"), 1);
    m_registry.SetDword(HKEY_LOCAL_MACHINE, wow, QStringLiteral("Model"), 2);
    const struct {
        DWORD minor;
        int32_t model, autoSync;
    } cases[] = {{1, 1, 1}, {2, 2, 0}};
    for (const auto& c : cases) {
        SetOs(VER_PLATFORM_WIN32_NT, 5, c.minor);
        CQuendaApp app;
        app.InitInstance();
        EXPECT_EQ(app.InstallerModelDefault(), c.model) << c.minor;
        EXPECT_EQ(app.InstallerAutoSyncDefault(), c.autoSync) << c.minor;
    }
    // With neither key present, both defaults read 0.
    m_registry.DeleteTree(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Korvel"));
    SetOs(VER_PLATFORM_WIN32_NT, 5, 1);
    CQuendaApp app;
    app.InitInstance();
    EXPECT_EQ(app.InstallerModelDefault(), 0);
    EXPECT_EQ(app.InstallerAutoSyncDefault(), 0);
}

TEST_F(QuendaAppTest, TheMainWindowRunsWithOurPreferencesAndGivesTheUsersBack) {
    // Installer defaults of model 2 and AutoSync 1; the checks after the run find them copied into
    // the user's settings.
    m_registry.SetDword(HKEY_LOCAL_MACHINE, kSettings, QStringLiteral("Model"), 2);
    m_registry.SetDword(HKEY_LOCAL_MACHINE, kSettings, QStringLiteral("AutoSync"), 1);
    const auto before = m_registry.ValueNames(HKEY_CURRENT_USER, kPrefs);
    m_modal.Answer(0); // really run the main window

    // Filled inside the hook while the window runs, because by the time InitInstance returns the
    // preferences have already been given back.
    bool mutexHeld = false;
    std::optional<DWORD> rateDuringRun;
    std::optional<QString> namingDuringRun;
    std::optional<DWORD> firstDuringRun;
    CQuendaApp app;
    app.SetMainWindowHook([&](CQuendaDlg& dialog) {
        mutexHeld = m_system->IsMutexHeld(CQuendaApp::MutexName());
        QTimer::singleShot(0, &dialog, [&] {
            rateDuringRun = Pref("MP3RecordRate");
            namingDuringRun =
                m_registry.GetString(HKEY_CURRENT_USER, kPrefs, QStringLiteral("CDRecordFileDetail"));
            firstDuringRun = m_registry.GetDword(HKEY_CURRENT_USER, kSettings, QStringLiteral("First"));
            ::SendMessage(dialog.Handle(), WM_COMMAND, IDC_CLOSE, 0);
        });
    });
    EXPECT_FALSE(app.InitInstance());

    EXPECT_TRUE(mutexHeld);
    // 128000 is the rate in force during the run; the user's 192000 is checked again after it.
    EXPECT_EQ(rateDuringRun, 128000u);
    EXPECT_EQ(namingDuringRun, CWmpRegAcc::FileDetailPattern(2)) << "the naming of model 2";
    EXPECT_EQ(firstDuringRun, 0u);
    EXPECT_EQ(m_registry.GetDword(HKEY_CURRENT_USER, kSettings, QStringLiteral("Model")), 2u);
    EXPECT_EQ(m_registry.GetDword(HKEY_CURRENT_USER, kSettings, QStringLiteral("AutoSync")), 1u);

    // After the run, every seeded preference reads its original value, no backup file remains and
    // the mutex is released.
    EXPECT_EQ(Pref("MP3RecordRate"), 192000u);
    EXPECT_EQ(Pref("AutoCopyCD"), 1u);
    EXPECT_EQ(Pref("ForceOnline"), 0u);
    EXPECT_EQ(m_registry.GetString(HKEY_CURRENT_USER, kPrefs, QStringLiteral("CDRecordFileDetail")),
              QStringLiteral("*Album;*SongTitle"));
    EXPECT_FALSE(QFile::exists(m_box + QStringLiteral("/drives/C/Users/user/Documents/WmpBackup00.reg")));
    EXPECT_FALSE(m_system->IsMutexHeld(CQuendaApp::MutexName()));
    EXPECT_EQ(app.ExitCode(), 0);
    EXPECT_EQ(m_registry.OpenHandleCount(), 0);
}

// Models 1 and 2 pick their own naming pattern; model 3 and a Model stored as text both fall back
// to pattern 0.
TEST_F(QuendaAppTest, ThePlayerModelChoosesTheFileNaming) {
    const struct {
        const char* what;
        std::function<void()> model;
        QString naming;
    } cases[] = {
        {"model 1", [&] { m_registry.SetDword(HKEY_CURRENT_USER, kSettings, QStringLiteral("Model"), 1); },
         CWmpRegAcc::FileDetailPattern(1)},
        {"model 2", [&] { m_registry.SetDword(HKEY_CURRENT_USER, kSettings, QStringLiteral("Model"), 2); },
         CWmpRegAcc::FileDetailPattern(2)},
        {"model 3", [&] { m_registry.SetDword(HKEY_CURRENT_USER, kSettings, QStringLiteral("Model"), 3); },
         CWmpRegAcc::FileDetailPattern(0)},
        {"model as text",
         [&] {
             m_registry.SetString(HKEY_CURRENT_USER, kSettings, QStringLiteral("Model"), QStringLiteral("2"));
         },
         CWmpRegAcc::FileDetailPattern(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_registry.SetDword(HKEY_CURRENT_USER, kSettings, QStringLiteral("First"), 0);
        c.model();
        CWmpRegAcc regAcc;
        CSettingsStore settings;
        // 2 is passed in here, yet model 1 still yields pattern 1, so the Model in the user's
        // settings decides the naming.
        TakeOverPlayerPreferences(regAcc, settings, 2, 0);
        EXPECT_EQ(m_registry.GetString(HKEY_CURRENT_USER, kPrefs, QStringLiteral("CDRecordFileDetail")),
                  c.naming);
        // Giving back restores the fixture's naming each time, so no case depends on the one
        // before it.
        GiveBackPlayerPreferences(regAcc);
        EXPECT_EQ(m_registry.GetString(HKEY_CURRENT_USER, kPrefs, QStringLiteral("CDRecordFileDetail")),
                  QStringLiteral("*Album;*SongTitle"));
    }
    // Unknown and negative model numbers both map to type 0.
    EXPECT_EQ(FileDetailTypeForModel(1), 1);
    EXPECT_EQ(FileDetailTypeForModel(2), 2);
    EXPECT_EQ(FileDetailTypeForModel(0), 0);
    EXPECT_EQ(FileDetailTypeForModel(-2), 0);
}

// Remembers the player's rate at the moment the single-instance lock goes.
class CLockWatch : public CSimSystemServices {
public:
    CRegistry* registry = nullptr;
    std::optional<DWORD> rateWhenReleased;
    // Called for every handle that closes; the rate is read only while the mutex is still held, so
    // the last value recorded is the one seen as the mutex handle itself closes.
    BOOL CloseHandle(HANDLE handle) override {
        if (IsMutexHeld(CQuendaApp::MutexName())) {
            rateWhenReleased = registry->GetDword(HKEY_CURRENT_USER, kPrefs, QStringLiteral("MP3RecordRate"));
        }
        return CSimSystemServices::CloseHandle(handle);
    }
};

TEST_F(QuendaAppTest, ASecondStartCanOnlyTakeOverOnceThePreferencesAreBack) {
    auto watch = std::make_unique<CLockWatch>();
    CLockWatch* lock = watch.get();
    lock->registry = &m_registry;
    Build(std::move(watch));
    m_modal.Answer(0);
    CQuendaApp app;
    app.SetMainWindowHook([](CQuendaDlg& dialog) {
        QTimer::singleShot(0, &dialog,
                           [&dialog] { ::SendMessage(dialog.Handle(), WM_COMMAND, IDC_CLOSE, 0); });
    });
    app.InitInstance();
    ASSERT_TRUE(MainWindowRan());
    EXPECT_EQ(lock->rateWhenReleased, 192000u) << "the user's rate, not the run's 128000";
}

// SIGTERM is raised on the loop's first turn; the timer 2 seconds later closes the window only if
// the signal did not end the run first.
TEST_F(QuendaAppTest, ASignalDuringTheRunEndsItInOrder) {
    m_modal.Answer(0);
    CQuendaApp app;
    bool endRequested = false;
    app.SetMainWindowHook([&](CQuendaDlg& dialog) {
        QTimer::singleShot(0, &dialog, [] { ::raise(SIGTERM); });
        QTimer::singleShot(2000, &dialog, [&dialog, &endRequested] {
            endRequested = dialog.IsEndRequested();
            ::SendMessage(dialog.Handle(), WM_COMMAND, IDC_CLOSE, 0); // a watchdog, should the signal be lost
        });
    });
    app.InitInstance();
    EXPECT_FALSE(endRequested) << "ended by the signal before the watchdog";
    // Exit code 128 plus the signal number, with the preferences given back and the mutex
    // released, just as after a normal close.
    EXPECT_EQ(app.ExitCode(), 128 + SIGTERM);
    EXPECT_EQ(Pref("MP3RecordRate"), 192000u);
    EXPECT_FALSE(m_system->IsMutexHeld(CQuendaApp::MutexName()));
}

} // namespace

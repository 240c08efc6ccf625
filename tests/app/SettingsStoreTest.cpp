// The settings store: fresh and cached reads with their type rules, and the first-run defaults.
#include "job/SettingsStore.h"

#include "platform/Platform.h"
#include "platform/registry/Registry.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

const QString kKey = QStringLiteral("Software\\Korvel\\Tessaly");

class SettingsStoreTest : public ::testing::Test {
protected:
    // m_registry is declared before m_scope, so it is built first and the scope receives the
    // address of a live registry; they are torn down in reverse, the scope before the registry,
    // and swapping the two declarations would break both.
    SettingsStoreTest() : m_scope(CPlatform{.registry = &m_registry}) {}
    CRegistry m_registry;
    CPlatformScope m_scope;
};

TEST_F(SettingsStoreTest, FreshReadsFollowTheRegistryAndKeepTheCacheWhenItIsGone) {
    CSettingsStore settings;
    // The cache starts at 0, so a fresh read that finds no key reports 0.
    EXPECT_EQ(settings.Model(true), 0) << "no key yet";
    m_registry.SetDword(HKEY_CURRENT_USER, kKey, QStringLiteral("Model"), 2);
    m_registry.SetDword(HKEY_CURRENT_USER, kKey, QStringLiteral("AutoSync"), 1);
    // With false the value comes from the cache, which still holds the 0 of the read above even
    // though the registry now says 2.
    EXPECT_EQ(settings.Model(false), 0) << "a cached read does not look at the registry";
    // A fresh read takes the registry's value and also refreshes the cache.
    EXPECT_EQ(settings.Model(true), 2);
    EXPECT_EQ(settings.AutoSync(true), 1);

    // With the whole key gone, fresh reads find nothing and keep the cached 2 and 1 instead of
    // falling back to 0.
    m_registry.DeleteTree(HKEY_CURRENT_USER, QStringLiteral("Software\\Korvel"));
    EXPECT_EQ(settings.Model(true), 2);
    EXPECT_EQ(settings.AutoSync(true), 1);

    // A value of another type: the model reads as 0, the auto-sync switch as on.
    m_registry.SetString(HKEY_CURRENT_USER, kKey, QStringLiteral("Model"), QStringLiteral("2"));
    m_registry.SetString(HKEY_CURRENT_USER, kKey, QStringLiteral("AutoSync"), QStringLiteral("0"));
    // The string "2" is not taken as a number; the 0 also replaces the cached 2, as the cached
    // read two lines down shows.
    EXPECT_EQ(settings.Model(true), 0);
    // The string "0" is not read as off either: the switch stays 1.
    EXPECT_EQ(settings.AutoSync(true), 1);
    EXPECT_EQ(settings.Model(false), 0);
    // Each read closes every registry handle it opens.
    EXPECT_EQ(m_registry.OpenHandleCount(), 0);
}

TEST_F(SettingsStoreTest, FirstRunStoresTheInstallerDefaultsOnce) {
    CSettingsStore settings;
    settings.SetDefaults(2, 1);
    // SetDefaults only remembers 2 and 1 inside the object until CheckFirstRun uses them.
    EXPECT_EQ(settings.Model(false), 0) << "setting the defaults touches neither cache nor registry";
    EXPECT_FALSE(m_registry.KeyExists(HKEY_CURRENT_USER, kKey));

    // With no key this is a first run: it writes First as DWORD 0, writes Model and AutoSync from
    // the defaults, and loads the cache with them.
    EXPECT_TRUE(settings.CheckFirstRun());
    EXPECT_EQ(m_registry.GetDword(HKEY_CURRENT_USER, kKey, QStringLiteral("First")), 0u);
    EXPECT_EQ(m_registry.GetDword(HKEY_CURRENT_USER, kKey, QStringLiteral("Model")), 2u);
    EXPECT_EQ(m_registry.GetDword(HKEY_CURRENT_USER, kKey, QStringLiteral("AutoSync")), 1u);
    EXPECT_EQ(settings.Model(false), 2);
    EXPECT_EQ(settings.AutoSync(false), 1);

    // Later runs leave what the user stored alone.
    m_registry.SetDword(HKEY_CURRENT_USER, kKey, QStringLiteral("Model"), 0);
    CSettingsStore later;
    later.SetDefaults(2, 1);
    // The stored DWORD First of 0 marks a later run, so the user's Model of 0 survives despite the
    // default of 2.
    EXPECT_FALSE(later.CheckFirstRun());
    EXPECT_EQ(m_registry.GetDword(HKEY_CURRENT_USER, kKey, QStringLiteral("Model")), 0u);
    EXPECT_EQ(m_registry.OpenHandleCount(), 0);
}

TEST_F(SettingsStoreTest, AnyFirstMarkerButADwordZeroMeansAFirstRun) {
    const struct {
        const char* what;
        std::function<void(CRegistry&)> marker;
    } cases[] = {
        {"no marker", [](CRegistry& r) { r.SetDword(HKEY_CURRENT_USER, kKey, QStringLiteral("Model"), 1); }},
        {"marker 1", [](CRegistry& r) { r.SetDword(HKEY_CURRENT_USER, kKey, QStringLiteral("First"), 1); }},
        {"marker of another type",
         [](CRegistry& r) {
             r.SetString(HKEY_CURRENT_USER, kKey, QStringLiteral("First"), QStringLiteral("0"));
         }},
    };
    // Each case starts from an empty tree and a preset AutoSync of 1, so the 0 checked below can
    // only come from the first-run write.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_registry.DeleteTree(HKEY_CURRENT_USER, QStringLiteral("Software\\Korvel"));
        m_registry.SetDword(HKEY_CURRENT_USER, kKey, QStringLiteral("AutoSync"), 1);
        c.marker(m_registry);
        // Without SetDefaults the defaults are 0 and 0, so a first run overwrites Model and
        // AutoSync with 0 and sets First to DWORD 0.
        CSettingsStore settings; // no installer defaults: 0 and 0
        EXPECT_TRUE(settings.CheckFirstRun());
        EXPECT_EQ(m_registry.GetDword(HKEY_CURRENT_USER, kKey, QStringLiteral("First")), 0u);
        EXPECT_EQ(m_registry.GetDword(HKEY_CURRENT_USER, kKey, QStringLiteral("Model")), 0u);
        EXPECT_EQ(m_registry.GetDword(HKEY_CURRENT_USER, kKey, QStringLiteral("AutoSync")), 0u);
    }
}

TEST(SettingsStoreUnwritable, AKeyThatCannotBeCreatedIsAFirstRunEveryTime) {
    // The hive's folder is blocked by a file, so no change can be saved.
    CTempDir tmp;
    // A plain file named "blocked" takes the place where the hive's folder would have to be, so
    // the hive at blocked/HKCU.reg can never be saved.
    QFile blocker(tmp.File(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CRegistry registry(tmp.File(QStringLiteral("blocked/HKCU.reg")), QString());
    CPlatformScope scope(CPlatform{.registry = &registry});
    CSettingsStore settings;
    settings.SetDefaults(2, 1);
    EXPECT_TRUE(settings.CheckFirstRun());
    // The marker never reaches storage, so the second call is a first run again.
    EXPECT_TRUE(settings.CheckFirstRun());
    // The cache is loaded only after a write that succeeds, so the defaults 2 and 1 never reach it
    // and Model still reads 0.
    EXPECT_EQ(settings.Model(false), 0) << "a failed write leaves the cache";
    EXPECT_FALSE(registry.KeyExists(HKEY_CURRENT_USER, kKey));
}

} // namespace

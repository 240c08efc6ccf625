// The player context: taken from the control host window, with the player's major version.

#include "drive/PlayerContext.h"
#include "tests/support/engine/EngineFixture.h"

class PlayerContextTest : public CEngineFixture {
protected:
    // Releases the shared player context before the fixture's own teardown, so a test that stops
    // part way never leaves the context holding this fixture's host and player.
    void TearDown() override {
        PlayerContext().ReleasePlayer();
        CEngineFixture::TearDown();
    }
};

TEST_F(PlayerContextTest, TakesPlayerLibraryAndMajorVersionFromTheHostWindow) {
    // Each pair is a version text and the major version expected from it; "12" with no dots still
    // gives 12.
    for (const auto& [version, major] :
         {std::pair{QStringLiteral("10.0.0.3997"), 10}, std::pair{QStringLiteral("11.0.5721.5145"), 11},
          std::pair{QStringLiteral("12"), 12}}) {
        SCOPED_TRACE(version.toStdString());
        CreatePlayer(version);
        ASSERT_TRUE(PlayerContext().AttachPlayer(m_host->m_hWnd));
        EXPECT_EQ(PlayerContext().Host(), m_host->m_hWnd);
        EXPECT_EQ(PlayerContext().Player(), m_player.Get());
        ASSERT_NE(PlayerContext().Library(), nullptr);
        EXPECT_EQ(PlayerContext().MajorVersion(), major);
        // The context is let go before the fixture's player, and every getter then reads empty,
        // with -1 as the major version rather than the 0 that MajorVersionOf gives for unreadable
        // text.
        PlayerContext().ReleasePlayer();
        EXPECT_EQ(PlayerContext().Player(), nullptr);
        EXPECT_EQ(PlayerContext().Library(), nullptr);
        EXPECT_EQ(PlayerContext().Host(), nullptr);
        EXPECT_EQ(PlayerContext().MajorVersion(), -1);
        ReleasePlayer();
    }
}

TEST_F(PlayerContextTest, HoldsNothingWhenTheHostHasNoPlayer) {
    // A null host, a host window with no control and a window that is no host all fail and leave
    // the context empty.
    EXPECT_FALSE(PlayerContext().AttachPlayer(nullptr));
    // A host window without a control, and a window that is no host at all.
    CAxWindow empty;
    ASSERT_TRUE(empty.Create(m_main, RECT{0, 0, 10, 10}));
    EXPECT_FALSE(PlayerContext().AttachPlayer(empty.m_hWnd));
    EXPECT_FALSE(PlayerContext().AttachPlayer(m_main));
    EXPECT_EQ(PlayerContext().Player(), nullptr);
    EXPECT_EQ(PlayerContext().Library(), nullptr);
    EXPECT_EQ(PlayerContext().Host(), nullptr);
    EXPECT_EQ(PlayerContext().MajorVersion(), -1);
}

TEST_F(PlayerContextTest, AttachingAgainLetsTheFormerPlayerGo) {
    CreatePlayer();
    ASSERT_TRUE(PlayerContext().AttachPlayer(m_host->m_hWnd));
    const HWND first = m_host->m_hWnd;
    // Attaching the same host again succeeds and still holds the same player.
    EXPECT_TRUE(PlayerContext().AttachPlayer(first));
    EXPECT_EQ(PlayerContext().Player(), m_player.Get());
    // A failed attach also lets go of the player held before it.
    EXPECT_FALSE(PlayerContext().AttachPlayer(nullptr));
    EXPECT_EQ(PlayerContext().Player(), nullptr);
}

TEST(PlayerContextVersion, LeadingNumberOfTheVersionText) {
    EXPECT_EQ(CPlayerContext::MajorVersionOf(QStringLiteral("10.0.0.4036")), 10);
    EXPECT_EQ(CPlayerContext::MajorVersionOf(QStringLiteral("9")), 9);
    // Text that does not start with a number gives 0, and so does empty text.
    EXPECT_EQ(CPlayerContext::MajorVersionOf(QStringLiteral("x.1")), 0);
    EXPECT_EQ(CPlayerContext::MajorVersionOf(QString()), 0);
}

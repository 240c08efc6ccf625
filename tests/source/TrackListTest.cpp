// The disc's tracks in the track list: titles, lengths, size estimates, check marks and the album
// title.

#include "drive/PlayerContext.h"
#include "platform/files/Volumes.h"
#include "resources/StringTable.h"
#include "tests/source/CdSourceFixture.h"
#include "text/TextRules.h"

namespace {

using TrackList = CCdSourceTest;

// The cases show 128000 giving 16 KB a second and every other rate, 192000 included, giving 8.
// Megabytes are seconds times that over 1024: 300 * 16 / 1024 = 4.6875, and 61.5 * 16 / 1024 =
// 0.9609375.
TEST(TrackSizes, SixteenKilobytesASecondAt128kAndEightOtherwise) {
    const struct {
        double seconds;
        DWORD rate;
        double megabytes;
    } cases[] = {
        {300, 128000, 4.6875}, {300, 64000, 2.34375},     {300, 192000, 2.34375},
        {0, 128000, 0},        {61.5, 128000, 0.9609375},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(CCDROMAcc::EstimatedMegabytes(c.seconds, c.rate), c.megabytes)
            << c.seconds << " " << c.rate;
    }
}

TEST_F(TrackList, FilledFromTheDiscWithSizesAndEveryTrackChecked) {
    TestDisc disc;
    disc.album = QStringLiteral("夏の記憶");
    // At 75 sectors a second these are 30 s and 61.4 s. The length column truncates the second to
    // 01:01, while its size uses the full 61.4.
    disc.tracks = {{.sectors = 75 * 30, .title = QStringLiteral("はじまりの朝")},
                   {.sectors = 75 * 61 + 30, .title = QStringLiteral("雨のち晴れ")}};
    Insert(QLatin1Char('D'), MakeDisc(disc));
    StartPlayer();
    ASSERT_TRUE(OpenLikeTheWindow(128000));
    EXPECT_TRUE(m_cd->IsTrackListComplete());
    EXPECT_EQ(Titles(), (QStringList{QStringLiteral("はじまりの朝"), QStringLiteral("雨のち晴れ")}));
    EXPECT_EQ(m_list->GetItemText(0, 1), QStringLiteral("00:30"));
    EXPECT_EQ(m_list->GetItemText(1, 1), QStringLiteral("01:01"));
    EXPECT_DOUBLE_EQ(m_cd->TrackSize(0), 16.0 * 30 / 1024);
    EXPECT_DOUBLE_EQ(m_cd->TrackSize(1), 16.0 * 61.4 / 1024);
    // Any row index outside the list gives a size of 0 rather than failing.
    EXPECT_DOUBLE_EQ(m_cd->TrackSize(2), 0);
    EXPECT_DOUBLE_EQ(m_cd->TrackSize(-1), 0);
    EXPECT_DOUBLE_EQ(m_cd->TrackSize(99), 0);
    // The total is (30 + 61.4) seconds at 16 KB a second, over 1024.
    EXPECT_DOUBLE_EQ(m_cd->TotalSize(), 16.0 * 91.4 / 1024);
    EXPECT_EQ(m_total->text(), FormatMegabytes(m_cd->TotalSize()));
    for (int row = 0; row < 2; ++row) {
        EXPECT_TRUE(m_list->GetCheck(row));
        EXPECT_EQ(m_list->GetCellBackColor(row, 0), CCDROMAcc::kTrackBackColor);
        EXPECT_EQ(m_list->GetCellTextColor(row, 1), CCDROMAcc::kTrackTextColor);
    }
    // After filling, the first row is both selected and focused.
    EXPECT_EQ(m_list->GetStateFlags(0) & (CFakeTrackList::RC_ITEM_SELECTED | CFakeTrackList::RC_ITEM_FOCUSED),
              CFakeTrackList::RC_ITEM_SELECTED | CFakeTrackList::RC_ITEM_FOCUSED);
    EXPECT_EQ(m_album->text(), QStringLiteral("夏の記憶"));

    // At another rate every estimate halves.
    m_cd->FillTrackList(64000, true);
    EXPECT_DOUBLE_EQ(m_cd->TrackSize(0), 8.0 * 30 / 1024);
    EXPECT_DOUBLE_EQ(m_cd->TotalSize(), 8.0 * 91.4 / 1024);
}

TEST_F(TrackList, ARefillKeepsTheChecksTheUserSet) {
    Insert(QLatin1Char('D'), MakeShortDisc(4));
    StartPlayer();
    ASSERT_TRUE(OpenLikeTheWindow());
    m_list->SetCheck(1, false);
    m_list->SetCheck(3, false);
    // Refilling with false keeps the user's unchecked rows.
    m_cd->FillTrackList(128000, false);
    ASSERT_EQ(m_list->GetItemCount(), 4);
    EXPECT_TRUE(m_list->GetCheck(0));
    EXPECT_FALSE(m_list->GetCheck(1));
    EXPECT_TRUE(m_list->GetCheck(2));
    EXPECT_FALSE(m_list->GetCheck(3));
    // A new disc checks everything again.
    m_cd->FillTrackList(128000, true);
    for (int row = 0; row < 4; ++row) {
        EXPECT_TRUE(m_list->GetCheck(row)) << row;
    }
}

TEST_F(TrackList, TheAlbumReadOut) {
    StartPlayer();
    // An empty drive: the player's own name for it becomes the message, in red.
    EXPECT_FALSE(OpenLikeTheWindow());
    EXPECT_EQ(m_album->text(), LoadString(1400));
    EXPECT_EQ(m_album->GetTextColor(), CCDROMAcc::kNoDiscColor);
    EXPECT_EQ(m_list->GetItemCount(), 0);
    EXPECT_EQ(m_total->text(), FormatMegabytes(0));

    // A disc without album data.
    Insert(QLatin1Char('D'), MakeShortDisc(2));
    CheckMedia();
    ASSERT_TRUE(OpenLikeTheWindow());
    // A disc without album data reads as kNoAlbumName and is shown in a colour other than the
    // no-disc one.
    EXPECT_EQ(m_cd->GetAlbumTitle(), CCDROMAcc::kNoAlbumName);
    EXPECT_EQ(m_album->text(), QStringLiteral("情報なし"));
    EXPECT_NE(m_album->GetTextColor(), CCDROMAcc::kNoDiscColor);

    // Named by the user.
    EXPECT_TRUE(m_cd->SetAlbumTitle(QStringLiteral("僕のアルバム")));
    m_cd->ShowAlbumTitle();
    EXPECT_EQ(m_album->text(), QStringLiteral("僕のアルバム"));
    // Setting the title also renames the CD playlist itself.
    EXPECT_EQ(Name(CdPlaylist(0).Get()), QStringLiteral("僕のアルバム"));

    // An empty drive cannot be named.
    TakeOut(QLatin1Char('D'));
    CheckMedia();
    // Once the disc is out, it no longer opens and its title can no longer be set.
    EXPECT_FALSE(m_cd->OpenDisc(true));
    EXPECT_FALSE(m_cd->SetAlbumTitle(QStringLiteral("x")));
}

TEST_F(TrackList, LongTitlesAndControlCharactersAreShownAsThePlayerHasThem) {
    Insert(QLatin1Char('D'), MakeShortDisc(2));
    StartPlayer();
    ASSERT_TRUE(OpenLikeTheWindow());
    // The 300 characters and the control characters reach the list and the label unchanged.
    // PrepareTrackTags with model 1 only puts the track number and a space in front.
    const QString odd = QString(300, QChar(u'あ')) + QStringLiteral("\x01\t\n\x7f");
    ASSERT_TRUE(m_cd->RenameTrack(2, odd));
    ASSERT_TRUE(m_cd->SetAlbumTitle(odd));
    m_cd->FillTrackList(128000, false);
    m_cd->ShowAlbumTitle();
    EXPECT_EQ(m_list->GetItemText(1, 0), odd);
    EXPECT_EQ(m_album->text(), odd);
    EXPECT_TRUE(m_cd->PrepareTrackTags(1));
    EXPECT_EQ(Name(Item(CdPlaylist(0).Get(), 1).Get()), QStringLiteral("2 ") + odd);
}

TEST_F(TrackList, CdItemsAndTheCdPlaylist) {
    Insert(QLatin1Char('D'), MakeShortDisc(2));
    StartPlayer();
    ComPtr<IWMPMedia> item;
    // GetCdItem fails until a disc has been opened.
    EXPECT_TRUE(FAILED(m_cd->GetCdItem(0, &item))) << "no disc opened yet";
    EXPECT_FALSE(m_cd->IsCdPlaylist(CdPlaylist(0).Get()));
    ASSERT_TRUE(OpenLikeTheWindow());
    EXPECT_EQ(m_cd->GetCdItem(1, &item), S_OK);
    VARIANT_BOOL same = VARIANT_FALSE;
    ASSERT_TRUE(item);
    item->get_isIdentical(Item(CdPlaylist(0).Get(), 1).Get(), &same);
    EXPECT_EQ(same, VARIANT_TRUE);
    // An index outside the disc fails and clears the out pointer; a null out pointer gives
    // E_POINTER.
    EXPECT_TRUE(FAILED(m_cd->GetCdItem(-1, &item)));
    EXPECT_FALSE(item);
    EXPECT_TRUE(FAILED(m_cd->GetCdItem(2, &item)));
    EXPECT_EQ(m_cd->GetCdItem(0, nullptr), E_POINTER);
    EXPECT_TRUE(m_cd->IsCdPlaylist(CdPlaylist(0).Get()));
    EXPECT_FALSE(m_cd->IsCdPlaylist(nullptr));
}

TEST_F(TrackList, FreeMegabytesOfAPathsDrive) {
    m_sandbox->Volumes().SetCapacity(QLatin1Char('E'), 64ull * 1024 * 1024);
    // A 64 MiB drive reads as 64 free megabytes, whether a path on it or the bare drive is given.
    EXPECT_FLOAT_EQ(CCDROMAcc::FreeMegabytes(QStringLiteral("E:\\音声データ")), 64.0f);
    EXPECT_FLOAT_EQ(CCDROMAcc::FreeMegabytes(QStringLiteral("E:")), 64.0f);
    // Empty text, a letter without a colon, a colon without a letter and an unknown drive all give
    // 0.
    for (const char* path : {"", "E", ":\\x", "Q:\\nowhere"}) {
        EXPECT_EQ(CCDROMAcc::FreeMegabytes(QString::fromLatin1(path)), 0.0f) << path;
    }
}

// A player that reports the disc as the test describes it.
TEST_F(TrackList, LengthColumnByPlayerVersion) {
    // Version 10 gets the column formatted from the seconds (61.9 truncated to 01:01); version 11
    // gets the player's own duration text.
    for (const auto& [version, expected] :
         {std::pair{QStringLiteral("10.0.0.3997"), QStringLiteral("01:01")},
          std::pair{QStringLiteral("11.0.5721.5145"), QStringLiteral("1分1秒")}}) {
        SCOPED_TRACE(version.toStdString());
        FakeDisc disc;
        disc.version = version;
        disc.tracks = {
            {.title = QStringLiteral("a"), .seconds = 61.9, .durationText = QStringLiteral("1分1秒")}};
        StartFakePlayer(disc);
        ASSERT_TRUE(OpenLikeTheWindow());
        EXPECT_EQ(m_list->GetItemText(0, 1), expected);
        // Source, context and host go in this order so the next version starts on a fresh player.
        m_cd.reset();
        PlayerContext().ReleasePlayer();
        m_host.reset();
    }
}

TEST_F(TrackList, ADiscOfMoreThan99TracksShowsTheFirst99) {
    FakeDisc disc;
    for (int i = 0; i < 120; ++i) {
        // Each track is 64 s, which at 16 KB a second is exactly 1 MB.
        disc.tracks.push_back({.title = QStringLiteral("t%1").arg(i + 1), .seconds = 64});
    }
    StartFakePlayer(disc);
    ASSERT_TRUE(OpenLikeTheWindow());
    // Only the first 99 of the 120 tracks are counted and listed, so the total is 99 MB.
    EXPECT_EQ(m_cd->TrackCount(true), 99);
    EXPECT_EQ(m_list->GetItemCount(), 99);
    EXPECT_EQ(m_list->GetItemText(98, 0), QStringLiteral("t99"));
    EXPECT_DOUBLE_EQ(m_cd->TrackSize(98), 1.0);
    EXPECT_DOUBLE_EQ(m_cd->TrackSize(99), 0.0);
    EXPECT_DOUBLE_EQ(m_cd->TotalSize(), 99.0);
}

TEST_F(TrackList, StopsAtTheFirstTrackItCannotRead) {
    FakeDisc disc;
    disc.tracks = {{.title = QStringLiteral("a"), .seconds = 64},
                   {.title = QString(), .seconds = 0}, // no title, no length
                   {.title = QStringLiteral("c"), .seconds = 64, .unreadable = true},
                   {.title = QStringLiteral("d"), .seconds = 64}};
    disc.version = QStringLiteral("10.0");
    StartFakePlayer(disc);
    ASSERT_TRUE(OpenLikeTheWindow());
    // The untitled, zero-length track is still listed, at 00:00 and 0 MB. The unreadable third
    // track ends the list, so "d" is never reached and the total holds only track "a". The list
    // still counts as complete.
    EXPECT_EQ(Titles(), (QStringList{QStringLiteral("a"), QString()}));
    EXPECT_EQ(m_list->GetItemText(1, 1), QStringLiteral("00:00"));
    EXPECT_DOUBLE_EQ(m_cd->TrackSize(1), 0.0);
    EXPECT_DOUBLE_EQ(m_cd->TotalSize(), 1.0);
    EXPECT_TRUE(m_cd->IsTrackListComplete());
}

} // namespace

// The tags written onto the disc's tracks before the rip (numbers, artists, album title) and onto
// the rips afterwards, and the order check of the disc's rips in the library.

#include "drive/PlayerContext.h"
#include "platform/files/Volumes.h"
#include "tests/source/CdSourceFixture.h"
#include "tests/support/engine/TestMp3.h"

#include <QFile>

namespace {

// Adds one helper to the CD source fixture: reading a named attribute of one track on a disc's
// playlist, for the tag checks below.
class TrackTags : public CCdSourceTest {
protected:
    // Finds the item at `position` with `Item` and reads the attribute through `Info`, so each
    // check is a single string comparison.
    static QString Attr(IWMPPlaylist* list, int position, const char* name) {
        return Info(Item(list, position).Get(), QString::fromLatin1(name));
    }
};

// Every track count is paired with models 0, 1 and 2. Model 0 leaves the titles as given. Models 1
// and 2 put the track's number in front, one digit on a 9-track disc and two on a 12-track disc.
// For example, "01 X" on a 12-track disc becomes "03 01 X", because 01 is not its own position.
// The fourth title already has its number in the right form, so it stays the same in every model.
TEST_F(TrackTags, NumbersAndArtistsByModelFor9And12Tracks) {
    // "1999" only looks like a number, and "01 X" starts with a number that is not its position;
    // neither may be taken as already numbered.
    const QStringList given{QStringLiteral("Intro"), QStringLiteral("1999"), QStringLiteral("01 X")};
    const struct {
        int tracks;
        int model;
        QStringList titles; // of the first four tracks afterwards
    } cases[] = {
        {9,
         0,
         {QStringLiteral("Intro"), QStringLiteral("1999"), QStringLiteral("01 X"), QStringLiteral("4 Four")}},
        {9,
         1,
         {QStringLiteral("1 Intro"), QStringLiteral("2 1999"), QStringLiteral("3 01 X"),
          QStringLiteral("4 Four")}},
        {9,
         2,
         {QStringLiteral("1 Intro"), QStringLiteral("2 1999"), QStringLiteral("3 01 X"),
          QStringLiteral("4 Four")}},
        {12,
         0,
         {QStringLiteral("Intro"), QStringLiteral("1999"), QStringLiteral("01 X"),
          QStringLiteral("04 Four")}},
        {12,
         1,
         {QStringLiteral("01 Intro"), QStringLiteral("02 1999"), QStringLiteral("03 01 X"),
          QStringLiteral("04 Four")}},
        {12,
         2,
         {QStringLiteral("01 Intro"), QStringLiteral("02 1999"), QStringLiteral("03 01 X"),
          QStringLiteral("04 Four")}},
    };
    // Gives each case its own image name, so each case writes a separate image file instead of
    // reusing the last one.
    int disc = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 tracks, model %2").arg(c.tracks).arg(c.model).toStdString());
        QStringList titles = given;
        // The fourth title already has the number form that fits the disc's track count.
        titles << (c.tracks == 9 ? QStringLiteral("4 Four") : QStringLiteral("04 Four"));
        TestDisc image;
        // Titles past the four given ones are all "t" and are not checked.
        for (int i = 0; i < c.tracks; ++i) {
            // Track 2 has its own performer; the disc has no album data and no artist.
            image.tracks.append({.sectors = 5,
                                 .title = i < titles.size() ? titles.at(i) : QStringLiteral("t"),
                                 .performer = i == 1 ? QStringLiteral("鈴木一郎") : QString()});
        }
        Insert(QLatin1Char('D'), MakeDisc(image, QStringLiteral("disc%1").arg(++disc)));
        StartPlayer();
        ASSERT_TRUE(OpenLikeTheWindow());
        // The window refills the list on each rename the player reports, as the main window does.
        const RecorderPtr sink = Advise();
        int refills = 0;
        // Each PlaylistChange whose object is the CD playlist counts as one refill and reopens and
        // refills the list. This lets the test see whether renames reach the window.
        sink->onEvent = [&](const RecordedEvent& e) {
            ComPtr<IWMPPlaylist> list;
            if (e.name == QLatin1String("PlaylistChange") && SUCCEEDED(e.object.As(&list)) &&
                m_cd->IsCdPlaylist(list.Get())) {
                ++refills;
                m_cd->OpenDisc(false);
                m_cd->FillTrackList(128000, false);
            }
        };
        ASSERT_TRUE(m_cd->SetAlbumTitle(QStringLiteral("A/B:C")));
        // Renaming the album sends exactly one change for the CD playlist.
        EXPECT_EQ(refills, 1) << "the album's new name is reported too";
        // Zeroed so that the count checked below measures only the renames made by the tag
        // preparation.
        refills = 0;
        ASSERT_TRUE(m_cd->PrepareTrackTags(c.model));
        // Again: nothing is numbered twice.
        ASSERT_TRUE(m_cd->PrepareTrackTags(c.model));
        const ComPtr<IWMPPlaylist> cd = CdPlaylist(0);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Name(Item(cd.Get(), i).Get()), c.titles.at(i)) << i;
            // The player's item name and the window's list text must agree after the refills.
            EXPECT_EQ(m_list->GetItemText(i, 0), c.titles.at(i)) << "the list shows the numbered titles";
        }
        // Refilling replaces the rows instead of adding to them, so the row count stays equal to
        // the track count.
        EXPECT_EQ(m_list->GetItemCount(), c.tracks);
        EXPECT_TRUE(m_cd->IsTrackListComplete());
        // Model 0 renames nothing, so no refill happens; models 1 and 2 rename tracks and cause at
        // least one.
        EXPECT_EQ(refills > 0, c.model != 0);
        // The text that is written wherever the disc names no artist.
        const QString noArtist = QStringLiteral("ｱｰﾃｨｽﾄ情報なし");
        EXPECT_EQ(Attr(cd.Get(), 0, "WM/AlbumArtist"), noArtist);
        // The album artist gets the no-artist text in every model; a track's own artist gets it
        // only with models 1 and 2 and stays empty with model 0.
        EXPECT_EQ(Attr(cd.Get(), 0, "Artist"), c.model == 0 ? QString() : noArtist);
        // Track 2's own performer is kept.
        EXPECT_EQ(Attr(cd.Get(), 1, "Artist"), QStringLiteral("鈴木一郎"));
        // The disc has no album data: the title the user gave, without "/" and ":".
        EXPECT_EQ(Attr(cd.Get(), 0, "WM/AlbumTitle"), QStringLiteral("A-B-C"));
        // The handler uses `m_cd`, which is reset on the next line; clearing the handler first
        // keeps events raised while the player closes from reaching it.
        sink->onEvent = nullptr;
        m_cd.reset();
        PlayerContext().ReleasePlayer();
        // Each case ends with no player, so the next case starts a fresh one on its own disc.
        ReleasePlayer();
    }
}

// For a title to count as numbered, it must begin with its own position written with the disc's
// digit count, followed by a blank. On 9 tracks, "3" (no blank), "4Four" (no blank) and "05 Five"
// (two digits) are all numbered again. On 12 tracks, "3 Three" (one digit), "0400" and "05" are
// numbered again. Only "2 Two" and "02 Two" stay as they are.
TEST_F(TrackTags, ATitleCountsAsNumberedOnlyWhenItsNumberAndABlankBeginIt) {
    // The first titles of a disc, numbered with model 1. "1999" on a disc of at most nine tracks
    // begins with the digit 1 but is no numbered title: it is a year.
    const struct {
        int tracks;
        QStringList given;
        QStringList numbered;
    } cases[] = {
        {9,
         {QStringLiteral("1999"), QStringLiteral("2 Two"), QStringLiteral("3"), QStringLiteral("4Four"),
          QStringLiteral("05 Five")},
         {QStringLiteral("1 1999"), QStringLiteral("2 Two"), QStringLiteral("3 3"), QStringLiteral("4 4Four"),
          QStringLiteral("5 05 Five")}},
        {12,
         {QStringLiteral("1999"), QStringLiteral("02 Two"), QStringLiteral("3 Three"), QStringLiteral("0400"),
          QStringLiteral("05")},
         {QStringLiteral("01 1999"), QStringLiteral("02 Two"), QStringLiteral("03 3 Three"),
          QStringLiteral("04 0400"), QStringLiteral("05 05")}},
    };
    int disc = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 tracks").arg(c.tracks).toStdString());
        TestDisc image;
        for (int i = 0; i < c.tracks; ++i) {
            image.tracks.append(
                {.sectors = 5, .title = i < c.given.size() ? c.given.at(i) : QStringLiteral("t")});
        }
        Insert(QLatin1Char('D'), MakeDisc(image, QStringLiteral("numbered%1").arg(++disc)));
        StartPlayer();
        ASSERT_TRUE(OpenLikeTheWindow());
        ASSERT_TRUE(m_cd->PrepareTrackTags(1));
        // A second preparation (the next job on this disc) numbers nothing again.
        ASSERT_TRUE(m_cd->PrepareTrackTags(1));
        const ComPtr<IWMPPlaylist> cd = CdPlaylist(0);
        // Only the given titles are compared; the other tracks are all "t".
        for (int i = 0; i < c.numbered.size(); ++i) {
            EXPECT_EQ(Name(Item(cd.Get(), i).Get()), c.numbered.at(i)) << "track " << i + 1;
        }
        m_cd.reset();
        PlayerContext().ReleasePlayer();
        ReleasePlayer();
    }
}

// The first disc carries album data, and its album title and artist are kept. The "/" inside a
// track title also stays; only the album title the user typed loses it.
TEST_F(TrackTags, ADiscWithAlbumDataKeepsItAndTheNoAlbumNameBecomesNoInfo) {
    Insert(QLatin1Char('D'), MakeJapaneseDisc());
    StartPlayer();
    ASSERT_TRUE(OpenLikeTheWindow());
    ASSERT_TRUE(m_cd->PrepareTrackTags(1));
    const ComPtr<IWMPPlaylist> cd = CdPlaylist(0);
    EXPECT_EQ(Attr(cd.Get(), 0, "WM/AlbumTitle"), QStringLiteral("夏の記憶"));
    EXPECT_EQ(Attr(cd.Get(), 0, "WM/AlbumArtist"), QStringLiteral("山田花子"));
    EXPECT_EQ(Name(Item(cd.Get(), 2).Get()), QStringLiteral("3 さよなら/また明日"));

    // The first player is released before the second disc goes in, so the second disc is opened by
    // a new player.
    m_cd.reset();
    PlayerContext().ReleasePlayer();
    ReleasePlayer();
    Insert(QLatin1Char('D'), MakeShortDisc(2, {}, QString(), QString(), QStringLiteral("plain")));
    StartPlayer();
    ASSERT_TRUE(OpenLikeTheWindow());
    // The second disc has neither album title nor artist, so the title it reports is the no-album
    // name.
    ASSERT_EQ(m_cd->GetAlbumTitle(), CCDROMAcc::kNoAlbumName);
    ASSERT_TRUE(m_cd->PrepareTrackTags(0));
    // Even with model 0, the no-album name is not written as the tag; the second track gets the
    // text shown here instead.
    EXPECT_EQ(Attr(CdPlaylist(0).Get(), 1, "WM/AlbumTitle"), QStringLiteral("情報なし"));
}

// Each of the four player calls fails in turn, and each failure alone must make the preparation
// return false.
TEST_F(TrackTags, AFailingPlayerCallEndsTheStep) {
    // Inserted once; each round starts a new player on the same disc.
    Insert(QLatin1Char('D'), MakeShortDisc(3));
    for (const char* call : {"setItemInfo", "put_name", "getItemInfo", "get_Item"}) {
        SCOPED_TRACE(call);
        StartPlayer();
        ASSERT_TRUE(OpenLikeTheWindow());
        Test()->SetFaults({.failingCalls = {QString::fromLatin1(call)}});
        EXPECT_FALSE(m_cd->PrepareTrackTags(1));
        // The faults are cleared before the release, so closing the player is not hit by them.
        Test()->SetFaults({});
        m_cd.reset();
        PlayerContext().ReleasePlayer();
        ReleasePlayer();
    }
}

TEST_F(TrackTags, RipsGetTheDiscsNamesAndTwoRipsOfOneTrackAreOutOfOrder) {
    Insert(QLatin1Char('D'), MakeShortDisc(3, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                                           QStringLiteral("Album")));
    StartPlayer();
    ASSERT_TRUE(OpenLikeTheWindow());
    // With an empty library, the order check passes.
    EXPECT_TRUE(m_cd->CheckAlbumOrder()) << "nothing in the library yet";
    ASSERT_TRUE(m_cd->PrepareTrackTags(0));
    ASSERT_EQ(m_cd->StartRip(), 0);
    ASSERT_TRUE(WaitForRipEnd());
    m_loop.Pump();
    ASSERT_EQ(m_cd->RipProgress(0), 300);
    EXPECT_TRUE(m_cd->CheckAlbumOrder());

    // The user renames track 2 after the rip: the rip in the library and its file follow.
    ASSERT_TRUE(m_cd->RenameTrack(2, QStringLiteral("新しい名前")));
    // Copying the tags carries the new name both to the library item and into the ripped file's
    // own title tag.
    ASSERT_TRUE(m_cd->CopyTagsToLibrary());
    const ComPtr<IWMPPlaylist> album = m_cd->FindAlbumInLibrary(false);
    ASSERT_EQ(Count(album.Get()), 3);
    const ComPtr<IWMPMedia> second = Item(album.Get(), 1);
    EXPECT_EQ(Name(second.Get()), QStringLiteral("新しい名前"));
    CComBSTR url;
    ASSERT_EQ(second->get_sourceURL(&url), S_OK);
    EXPECT_EQ(CTestMp3::Read(Host(url.ToQString())).title, QStringLiteral("新しい名前"));
    // The first track is untouched.
    EXPECT_EQ(Name(Item(album.Get(), 0).Get()), QStringLiteral("a"));

    // A second file of track 2 in the library: the disc's rips are no longer one per track.
    const QString copy = Host(url.ToQString()) + QStringLiteral(".copy.mp3");
    ASSERT_TRUE(QFile::copy(Host(url.ToQString()), copy));
    QString copyUrl;
    // Turns the host path back into the form the library's `add` takes.
    ASSERT_EQ(FromHostPath(copy, &copyUrl), ERROR_SUCCESS);
    ComPtr<IWMPMedia> added;
    ASSERT_EQ(Library()->add(CComBSTR(copyUrl), &added), S_OK);
    // The album now holds four items for three tracks.
    EXPECT_EQ(Count(m_cd->FindAlbumInLibrary(false).Get()), 4);
    EXPECT_FALSE(m_cd->CheckAlbumOrder());
}

} // namespace

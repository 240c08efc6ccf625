// The album dialog when the player's lookup has something to say: the candidates with where each
// came from, the one in use marked; a candidate chosen there renames the album and the list and is
// kept for the disc (also after a restart offline); 再検索 asks the services past the cache; a disc
// no service knows offers MusicBrainz's submission page in the browser.
#include "controller/AlbumDlg.h"
#include "drive/PlayerContext.h"
#include "platform/registry/Registry.h"
#include "platform/system/SimSystemServices.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "tests/controller/CdViewsFixture.h"
#include "tests/support/Screenshot.h"
#include "tests/support/engine/CandidateAnswers.h"
#include "ui/window/DialogTemplate.h"
#include "ui/window/Fonts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace candidate_answers;

namespace {

// The fixture adds simulated system services, so pages and folders the dialog opens are only
// recorded in m_system, and a local HTTP server that answers the player's lookups.
class AlbumDialogChoice : public CCdViewsTest {
protected:
    void SetUp() override {
        CCdViewsTest::SetUp();
        // Copying the current platform after the base SetUp keeps every service the base fixture
        // installed and swaps only the system services.
        CPlatform services = CPlatform::Current();
        services.system = &m_system;
        m_systemScope = std::make_unique<CPlatformScope>(services);
    }
    void TearDown() override {
        // The scope is dropped before the base teardown, undoing the platforms in the reverse
        // order of installing them.
        m_systemScope.reset();
        CCdViewsTest::TearDown();
    }
    // A three-track disc without CD-Text in D:, looked up at `answers`; the window's view of it once
    // the lookup has answered.
    void OpenDisc(CLocalHttpServer::Handler answers, long until) {
        // The server lives in the fixture so tests can count its requests or stop it after the
        // lookup.
        m_server = std::make_unique<CLocalHttpServer>(std::move(answers));
        m_config.lookup = SettingsFor(*m_server);
        m_config.answerHook = OfferTwoReleases;
        // The preferences are written before StartPlayer, the order the player's lookup relies on.
        AllowLookups();
        Insert(QLatin1Char('D'), MakeShortDisc(3));
        StartPlayer();
        ASSERT_TRUE(OpenLikeTheWindow());
        // Pumps events for up to 10000 ms until the lookup reaches `until`, for example olsFound
        // with KnowsEveryDisc and olsNotFound with KnowsNoDisc.
        ASSERT_TRUE(PumpUntil([&] { return CDiscNameChoice(m_cd.get()).LookupState() == until; }, 10000));
        // After the answer arrives the views are refilled, so Titles() and the album label show
        // the looked-up names.
        Refill();
    }
    // The player's preferences as the program sets them before it relies on the player's lookup.
    void AllowLookups() {
        for (const char* name : {"MetadataRetrieval", "ForceOnline"}) {
            // Both values go into the sandbox's registry as DWORD 1 under the player's preferences
            // key.
            m_sandbox->Registry().SetDword(HKEY_CURRENT_USER,
                                           QStringLiteral("Software\\Microsoft\\MediaPlayer\\Preferences"),
                                           QString::fromLatin1(name), 1);
        }
    }
    // What the main window does when the player reports that the disc's names changed.
    void Refill() {
        m_cd->OpenDisc(false);
        m_cd->FillTrackList(128000, false);
        m_cd->ShowAlbumTitle();
    }
    QStringList ListTexts(const CAlbumDlg& dialog) const {
        QStringList texts;
        for (int i = 0; i < dialog.CandidateList()->count(); ++i) {
            texts << dialog.CandidateList()->itemText(i);
        }
        return texts;
    }
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so
    // the helper emits it to reach the dialog's handler as a click would.
    static void Pick(CAlbumDlg& dialog, int index) {
        dialog.CandidateList()->setCurrentIndex(index);
        emit dialog.CandidateList()->activated(index);
    }

    CSimSystemServices m_system;
    std::unique_ptr<CPlatformScope> m_systemScope;
    std::unique_ptr<CLocalHttpServer> m_server;
};

// Mark appended to the candidate whose names are in use.
const QString kInUse = QStringLiteral("［使用中］");

TEST_F(AlbumDialogChoice, ShowsTheCandidatesAndWhereTheNamesCameFrom) {
    OpenDisc(KnowsEveryDisc, olsFound);
    EXPECT_EQ(Titles(), kTitlesA);
    CAlbumDlg dialog(m_cd.get());
    ASSERT_TRUE(dialog.Create(m_main));
    ASSERT_TRUE(dialog.ShowsChoice());
    EXPECT_EQ(dialog.Window()->windowTitle(), LoadString(IDS_ALBUM_DLG_CAPTION));
    EXPECT_EQ(dialog.NameField()->text(), kAlbumA);
    // Each line is album ／ artist, then in brackets the service, country, year and, for a
    // multi-disc set, which disc; only the candidate in use carries the mark.
    EXPECT_EQ(ListTexts(dialog),
              (QStringList{kAlbumA + QStringLiteral(" ／ ") + kArtistA +
                               QStringLiteral("（MusicBrainz・JP・2000年）") + kInUse,
                           kAlbumB + QStringLiteral(" ／ ") + kArtistB +
                               QStringLiteral("（MusicBrainz・US・2003年・2枚組の1枚目）")}));
    EXPECT_EQ(dialog.CandidateList()->currentIndex(), 0);
    EXPECT_EQ(dialog.NamesStatus()->text(), QStringLiteral("情報元：MusicBrainz・JP・2000年"));
    EXPECT_EQ(dialog.LookupButton()->text(), LoadString(IDS_ALBUM_DLG_LOOKUP));
    EXPECT_TRUE(dialog.LookupButton()->isEnabled());
    // The submission button appears only for a disc no service knows.
    EXPECT_TRUE(dialog.SubmitButton()->isHidden()) << "the disc is known";
    EXPECT_TRUE(dialog.OkButton()->isDefault());
}

TEST_F(AlbumDialogChoice, ChoosingAnotherCandidateRenamesTheListAndTheAlbumAndIsKeptOffline) {
    OpenDisc(KnowsEveryDisc, olsFound);
    // The recorder collects the player's events, used below to wait for the rename's
    // PlaylistChange.
    const RecorderPtr sink = Advise();
    {
        CAlbumDlg dialog(m_cd.get());
        ASSERT_TRUE(dialog.Create(m_main));
        Pick(dialog, 1);
        EXPECT_EQ(dialog.NameField()->text(), kAlbumB);
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        EXPECT_FALSE(dialog.Window()->isVisible());
    }
    ASSERT_TRUE(PumpUntil([&] { return sink->Count(QStringLiteral("PlaylistChange")) > 0; }, 10000))
        << "the player tells the program, as of any rename";
    Refill();
    EXPECT_EQ(Titles(), kTitlesB);
    EXPECT_EQ(m_album->text(), kAlbumB);
    EXPECT_EQ(m_cd->GetAlbumTitle(), kAlbumB);

    // A new player on the same library, the server gone: the disc comes named as chosen.
    m_cd.reset();
    PlayerContext().ReleasePlayer();
    ReleasePlayer();
    m_server->Stop();
    StartPlayer();
    ASSERT_TRUE(OpenLikeTheWindow());
    EXPECT_EQ(Titles(), kTitlesB);
    EXPECT_EQ(m_album->text(), kAlbumB);
    CAlbumDlg dialog(m_cd.get());
    ASSERT_TRUE(dialog.Create(m_main));
    ASSERT_TRUE(dialog.ShowsChoice());
    // Even offline the candidates come back, with the kept choice selected and marked; the status
    // then ends in （選択済み）.
    const int chosen = dialog.CandidateList()->currentIndex();
    ASSERT_GE(chosen, 0);
    EXPECT_TRUE(dialog.CandidateList()->itemText(chosen).startsWith(kAlbumB));
    EXPECT_TRUE(dialog.CandidateList()->itemText(chosen).endsWith(kInUse));
    EXPECT_EQ(dialog.NamesStatus()->text(),
              QStringLiteral("情報元：MusicBrainz・US・2003年・2枚組の1枚目（選択済み）"));
}

TEST_F(AlbumDialogChoice, ANameTypedOverTheChosenCandidateIsTheAlbumAndCancelChangesNothing) {
    OpenDisc(KnowsEveryDisc, olsFound);
    {
        CAlbumDlg dialog(m_cd.get());
        ASSERT_TRUE(dialog.Create(m_main));
        Pick(dialog, 1);
        QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    }
    // Cancel after a pick leaves both the album title and the kept choice (0) as they were.
    EXPECT_EQ(m_cd->GetAlbumTitle(), kAlbumA);
    EXPECT_EQ(CDiscNameChoice(m_cd.get()).Chosen(), 0);

    CAlbumDlg dialog(m_cd.get());
    ASSERT_TRUE(dialog.Create(m_main));
    Pick(dialog, 1);
    // The typed name replaces the candidate's album name, while the track names still come from
    // the picked candidate B.
    dialog.NameField()->setText(QStringLiteral("私の盤"));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    // Lets the rename's notifications arrive before the views are refilled.
    m_loop.Pump();
    Refill();
    EXPECT_EQ(m_cd->GetAlbumTitle(), QStringLiteral("私の盤"));
    EXPECT_EQ(Titles(), kTitlesB) << "the tracks from the chosen candidate";
}

TEST_F(AlbumDialogChoice, LookUpAgainAsksTheServicesPastTheCache) {
    OpenDisc(KnowsEveryDisc, olsFound);
    // One request so far: the lookup done when the disc opened.
    ASSERT_EQ(m_server->Requests().size(), 1);
    CAlbumDlg dialog(m_cd.get());
    ASSERT_TRUE(dialog.Create(m_main));
    QTest::mouseClick(dialog.LookupButton(), Qt::LeftButton);
    // The status switches to busy at once, and the button stays greyed until the lookup ends.
    EXPECT_EQ(dialog.NamesStatus()->text(), LoadString(IDS_LOOKUP_BUSY));
    EXPECT_FALSE(dialog.LookupButton()->isEnabled()) << "once is enough";
    ASSERT_TRUE(PumpUntil([&] { return CDiscNameChoice(m_cd.get()).LookupState() == olsFound; }, 10000));
    // The second request shows the cache was bypassed.
    EXPECT_EQ(m_server->Requests().size(), 2);
    // The dialog follows the lookup on a timer; one poll period lets it see olsFound and restore
    // the status, the button and the list.
    m_loop.Advance(CAlbumDlg::kLookupPollMs);
    EXPECT_EQ(dialog.NamesStatus()->text(), QStringLiteral("情報元：MusicBrainz・JP・2000年"));
    EXPECT_TRUE(dialog.LookupButton()->isEnabled());
    EXPECT_EQ(dialog.CandidateList()->count(), 2);
}

TEST_F(AlbumDialogChoice, ADiscNobodyKnowsOffersItsSubmissionPage) {
    OpenDisc(KnowsNoDisc, olsNotFound);
    CAlbumDlg dialog(m_cd.get());
    ASSERT_TRUE(dialog.Create(m_main));
    ASSERT_TRUE(dialog.ShowsChoice());
    EXPECT_EQ(dialog.CandidateList()->count(), 0);
    // With no candidates the list is greyed and the name field shows the player's 情報なし.
    EXPECT_FALSE(dialog.CandidateList()->isEnabled());
    EXPECT_EQ(dialog.NamesStatus()->text(), LoadString(IDS_LOOKUP_NOT_FOUND));
    EXPECT_EQ(dialog.NameField()->text(), QStringLiteral("情報なし"));
    ASSERT_FALSE(dialog.SubmitButton()->isHidden());
    EXPECT_TRUE(m_system.openedPages.isEmpty());
    QTest::mouseClick(dialog.SubmitButton(), Qt::LeftButton);
    ASSERT_EQ(m_system.openedPages.size(), 1);
    // MusicBrainz's form: the TOC (first, last, lead-out, three offsets), the track count, the id.
    const QRegularExpression form(
        QRegularExpression::escape(m_server->Root()) +
        QStringLiteral("/cdtoc/attach\\?toc=1\\+3(\\+[0-9]+){4}&tracks=3&id=[A-Za-z0-9._-]{28}"));
    EXPECT_TRUE(form.match(m_system.openedPages.first()).hasMatch())
        << m_system.openedPages.first().toStdString();
    // The submission opens only the web page, no folder.
    EXPECT_TRUE(m_system.openedFolders.isEmpty());
    EXPECT_TRUE(dialog.Window()->isVisible()) << "the dialog stays";
}

TEST_F(AlbumDialogChoice, WithoutALookupResultTheDialogIsThePlainOne) {
    // The services do not answer: nothing to choose from.
    m_config.lookup = LookupSettings::FromEnvironment();
    // Both services point at a local address where nothing answers, so the lookup ends in
    // olsFailed.
    m_config.lookup->musicBrainzRoot = QStringLiteral("http://127.0.0.1:9");
    m_config.lookup->cddbUrl = QStringLiteral("http://127.0.0.1:9/~cddb/cddb.cgi");
    AllowLookups();
    Insert(QLatin1Char('D'), MakeShortDisc(2, {}, QStringLiteral("Album")));
    StartPlayer();
    ASSERT_TRUE(OpenLikeTheWindow());
    ASSERT_TRUE(PumpUntil([&] { return CDiscNameChoice(m_cd.get()).LookupState() == olsFailed; }, 10000));
    CAlbumDlg dialog(m_cd.get());
    ASSERT_TRUE(dialog.Create(m_main));
    EXPECT_FALSE(dialog.ShowsChoice());
    // Without a choice no candidate list is built at all, and the dialog keeps the size of its
    // plain template.
    EXPECT_EQ(dialog.CandidateList(), nullptr);
    CDialogTemplate plain;
    ASSERT_TRUE(plain.Load(CAlbumDlg::IDD));
    EXPECT_EQ(dialog.Window()->size(), plain.SizePixels());
}

// The two new states as pictures, each checked for whole texts.
class AlbumChoiceScreens : public AlbumDialogChoice {
protected:
    void SetUp() override {
        AlbumDialogChoice::SetUp();
        // Substitute fonts are installed before any dialog is made, so the measurements and
        // pictures below use them.
        InstallFontSubstitutes();
    }
    // `spare` asks for extra pixels beyond the text's own width; buttons ask for 8.
    static void ExpectFits(const QWidget* widget, const QString& text, int spare = 0) {
        const int needed = QFontMetrics(widget->font()).horizontalAdvance(text);
        EXPECT_LE(needed + spare, widget->width()) << text.toStdString();
    }
    // A word-wrapped label's text, wrapped at its width, fits its height.
    static void ExpectWrappedFits(const QLabel* label) {
        // heightForWidth gives the height the text needs when wrapped at the label's current
        // width.
        EXPECT_LE(label->heightForWidth(label->width()), label->height()) << label->text().toStdString();
    }
    void Shoot(CAlbumDlg& dialog, const QString& file) {
        for (QPushButton* button :
             {dialog.OkButton(), dialog.CancelButton(), dialog.LookupButton(), dialog.SubmitButton()}) {
            // The '&' only marks a mnemonic and is not drawn, so it is left out of the measured
            // width.
            ExpectFits(button, button->text().remove(QLatin1Char('&')), 8);
        }
        ExpectFits(dialog.GetDlgItem(CAlbumDlg::IDC_CANDIDATES_LABEL), LoadString(IDS_ALBUM_DLG_CANDIDATES));
        ExpectWrappedFits(dialog.NamesStatus());
        // Clears the selection so the picture shows no highlight in the name field.
        dialog.NameField()->deselect();
        const QImage image = dialog.Window()->grab().toImage();
        // More than 20 colours guards against saving a blank or failed grab.
        EXPECT_GT(ColourCount(image), 20);
        SaveScreenshot(image, file);
    }
};

TEST_F(AlbumChoiceScreens, TwoCandidates) {
    OpenDisc(KnowsEveryDisc, olsFound);
    CAlbumDlg dialog(m_cd.get());
    ASSERT_TRUE(dialog.Create(m_main));
    // The open list is as wide as its longest line.
    QAbstractItemView* view = dialog.CandidateList()->view();
    for (int i = 0; i < dialog.CandidateList()->count(); ++i) {
        // The popup's minimum width must cover the widest candidate text, so no line is cut when
        // the list opens.
        EXPECT_LE(QFontMetrics(view->font()).horizontalAdvance(dialog.CandidateList()->itemText(i)),
                  view->minimumWidth());
    }
    // Every status the line can show fits it, the longest source too.
    QLabel* status = dialog.NamesStatus();
    const QString shown = status->text();
    // A source with two-digit disc numbers, longer than any the server gives, to test the widest
    // status.
    const QString where = QStringLiteral("MusicBrainz・US・2003年・12枚組の10枚目");
    for (const QString& text :
         {LoadString(IDS_NAMES_FROM).arg(where), LoadString(IDS_NAMES_FROM_CHOSEN).arg(where),
          LoadString(IDS_NAMES_FROM_DISC), LoadString(IDS_LOOKUP_BUSY), LoadString(IDS_LOOKUP_NOT_FOUND),
          LoadString(IDS_LOOKUP_FAILED), LoadString(IDS_LOOKUP_OFFLINE)}) {
        status->setText(text);
        ExpectWrappedFits(status);
    }
    // The status goes back to what the lookup set before the picture is taken.
    status->setText(shown);
    Shoot(dialog, QStringLiteral("album-dialog-candidates.png"));
}

TEST_F(AlbumChoiceScreens, ADiscNobodyKnows) {
    OpenDisc(KnowsNoDisc, olsNotFound);
    CAlbumDlg dialog(m_cd.get());
    ASSERT_TRUE(dialog.Create(m_main));
    Shoot(dialog, QStringLiteral("album-dialog-unknown.png"));
}

} // namespace

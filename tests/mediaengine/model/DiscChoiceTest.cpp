// The user's word on a disc's names, through the CD playlist's IOllivaneDiscNames: every candidate
// of the lookup with where it came from, the choice that renames the disc and is kept for good
// (taken out and put back, a restart offline, a later answer), a lookup again past the cache, and
// MusicBrainz's submission page for a disc no service knows.
#include "platform/com/ComBSTR.h"
#include "platform/registry/Registry.h"
#include "tests/support/engine/CandidateAnswers.h"
#include "tests/support/engine/EngineFixture.h"

#include <QRegularExpression>

using namespace candidate_answers;

namespace {

// Sets the fixture up to look discs up against a local HTTP server and reads the outcome through
// the CD playlist's IOllivaneDiscNames.
class DiscChoice : public CEngineFixture {
protected:
    // Points the engine's lookup at a local server answering through handler, with
    // OfferTwoReleases as the answer hook. ForceOnline is set to 1; a later test shows that
    // setting it to 0 refuses lookups. The tests call this before StartWithPlainDisc creates the
    // player.
    void Serve(CLocalHttpServer::Handler handler) {
        m_server = std::make_unique<CLocalHttpServer>(std::move(handler));
        m_config.lookup = SettingsFor(*m_server);
        m_config.answerHook = OfferTwoReleases;
        SetPreference(QStringLiteral("MetadataRetrieval"), 3);
        SetPreference(QStringLiteral("ForceOnline"), 1);
    }
    // Writes a DWORD under the player's preferences key in the sandbox registry; ForceOnline
    // changed on a live player takes effect on the next lookUpAgain.
    void SetPreference(const QString& name, DWORD value) {
        m_sandbox->Registry().SetDword(
            HKEY_CURRENT_USER, QStringLiteral("Software\\Microsoft\\MediaPlayer\\Preferences"), name, value);
    }
    // Three tracks without CD-Text in D:, the player made and the first answer waited for.
    void StartWithPlainDisc(long until = olsFound) {
        // until defaults to olsFound. If the state never reaches it within the 10000 limit, the
        // failure message shows the state that was reached.
        TestDisc disc;
        disc.tracks = {{.seconds = 1.0}, {.seconds = 1.0}, {.seconds = 1.0}};
        Insert(QLatin1Char('D'), MakeDisc(disc, QStringLiteral("plain")));
        CreatePlayer();
        m_sink = Advise();
        ASSERT_TRUE(PumpUntil([&] { return LookupState() == until; }, 10000)) << LookupState();
    }
    // Uses EXPECT rather than ASSERT because gtest's ASSERT cannot be used in a function returning
    // a value; on failure the returned pointer is null.
    ComPtr<IOllivaneDiscNames> Names() const {
        ComPtr<IOllivaneDiscNames> names;
        EXPECT_EQ(CdPlaylist(0).As(&names), S_OK);
        return names;
    }
    // Calls a long getter given as a pointer to member. -99 stays in place if the getter writes
    // nothing, which keeps it apart from -1, the value Chosen reports when nothing is chosen.
    long Get(HRESULT (IOllivaneDiscNames::*get)(long*)) const {
        long value = -99;
        EXPECT_EQ((Names().Get()->*get)(&value), S_OK);
        return value;
    }
    long LookupState() const { return Get(&IOllivaneDiscNames::get_lookupState); }
    long Chosen() const { return Get(&IOllivaneDiscNames::get_chosenCandidate); }
    long Origin() const { return Get(&IOllivaneDiscNames::get_namesOrigin); }
    long CandidateCount() const { return Get(&IOllivaneDiscNames::get_candidateCount); }
    // A failing call yields "<fail>", so out-of-range indexes can sit in the same table as real
    // values.
    QString CandidateInfo(long index, const QString& attribute) const {
        CComBSTR value;
        const HRESULT hr = Names()->getCandidateInfo(index, CComBSTR(attribute), &value);
        return SUCCEEDED(hr) ? value.ToQString() : QStringLiteral("<fail>");
    }
    // Fetches the CD playlist anew and collects every track's name in playlist order.
    QStringList Titles() const {
        QStringList titles;
        const ComPtr<IWMPPlaylist> list = CdPlaylist(0);
        for (long i = 0; i < Count(list.Get()); ++i) {
            titles << Name(Item(list.Get(), i).Get());
        }
        return titles;
    }
    // Counts the PlaylistChange events m_sink has recorded, the events that announce a rename.
    int NameChanges() const { return m_sink->Count(QStringLiteral("PlaylistChange")); }
    // Runs CheckMedia after the removal and again after the insertion, so the engine sees an empty
    // drive in between and treats the disc as new. It inserts the sheet StartWithPlainDisc made.
    void Reinsert() {
        TakeOut(QLatin1Char('D'));
        ASSERT_EQ(Test()->CheckMedia(), S_OK);
        Insert(QLatin1Char('D'), QStringLiteral("discs/plain.cue"));
        ASSERT_EQ(Test()->CheckMedia(), S_OK);
    }

    std::unique_ptr<CLocalHttpServer> m_server;
    RecorderPtr m_sink;
};

} // namespace

// Two candidates come back, with index 0 chosen and the names coming from the service. Index 2
// (equal to the count) and -1 both fail.
TEST_F(DiscChoice, EveryCandidateIsOfferedWithWhereItCameFrom) {
    Serve(KnowsEveryDisc);
    StartWithPlainDisc();
    ASSERT_EQ(CandidateCount(), 2);
    EXPECT_EQ(Chosen(), 0);
    EXPECT_EQ(Origin(), long(onoService));
    EXPECT_EQ(Name(CdPlaylist(0).Get()), kAlbumA);
    const struct {
        long index;
        const char* attribute;
        QString value;
    } cases[] = {
        {0, "Album", kAlbumA},  {0, "Artist", kArtistA}, {0, "Service", QStringLiteral("MusicBrainz")},
        {0, "Country", "JP"},   {0, "Year", "2000"},     {0, "DiscCount", "0"},
        {1, "Album", kAlbumB},  {1, "Artist", kArtistB}, {1, "Id", "rel-b"},
        {1, "Country", "US"},   {1, "DiscNumber", "1"},  {1, "DiscCount", "2"},
        {1, "Match", "DiscId"}, {2, "Album", "<fail>"},  {-1, "Album", "<fail>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attribute);
        EXPECT_EQ(CandidateInfo(c.index, QString::fromLatin1(c.attribute)), c.value) << c.index;
    }
}

// Index 5 is out of range and is refused. Choosing 1 renames the disc, is announced as a
// PlaylistChange and sets the origin to the user.
TEST_F(DiscChoice, TheChoiceRenamesTheDiscAndOutlastsItsReturnAndARestartOffline) {
    Serve(KnowsEveryDisc);
    StartWithPlainDisc();
    const int before = NameChanges();
    EXPECT_EQ(Names()->chooseCandidate(5), E_INVALIDARG);
    ASSERT_EQ(Names()->chooseCandidate(1), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return NameChanges() > before; }, 10000)) << "told as any rename";
    EXPECT_EQ(Name(CdPlaylist(0).Get()), kAlbumB);
    EXPECT_EQ(Titles(), kTitlesB);
    const ComPtr<IWMPMedia> second = Item(CdPlaylist(0).Get(), 1);
    EXPECT_EQ(Info(second.Get(), QStringLiteral("WM/AlbumTitle")), kAlbumB);
    EXPECT_EQ(Info(second.Get(), QStringLiteral("WM/AlbumArtist")), kArtistB);
    EXPECT_EQ(Chosen(), 1);
    EXPECT_EQ(Origin(), long(onoUser));

    // Out and in again: the cache holds release A, the choice wins, nobody is asked.
    Reinsert();
    EXPECT_EQ(Name(CdPlaylist(0).Get()), kAlbumB);
    EXPECT_EQ(Titles(), kTitlesB);
    // Still one request in total: the reinsertion was named without asking the server.
    EXPECT_EQ(m_server->Requests().size(), 1);

    // A new player on the same library, the server gone.
    ReleasePlayer();
    m_server->Stop();
    CreatePlayer();
    EXPECT_EQ(Name(CdPlaylist(0).Get()), kAlbumB);
    EXPECT_EQ(Titles(), kTitlesB);
    EXPECT_EQ(Origin(), long(onoUser));
    // After a restart with the server stopped, the candidates are still listed and the chosen
    // index still points at release B.
    ASSERT_GE(Chosen(), 0);
    EXPECT_EQ(CandidateInfo(Chosen(), QStringLiteral("Album")), kAlbumB);
}

// lookUpAgain is already busy when it returns, and it sends a second request although the cache
// holds an answer; the user's earlier choice (1) survives the new answer.
TEST_F(DiscChoice, LookingUpAgainAsksPastTheCacheAndTheChoiceStillWins) {
    Serve(KnowsEveryDisc);
    StartWithPlainDisc();
    ASSERT_EQ(m_server->Requests().size(), 1);
    ASSERT_EQ(Names()->chooseCandidate(1), S_OK);

    ASSERT_EQ(Names()->lookUpAgain(), S_OK);
    EXPECT_EQ(LookupState(), long(olsBusy));
    ASSERT_TRUE(PumpUntil([&] { return LookupState() != olsBusy; }, 10000));
    EXPECT_EQ(m_server->Requests().size(), 2) << "the cache's answer was not enough";
    EXPECT_EQ(LookupState(), long(olsFound));
    EXPECT_EQ(CandidateCount(), 2);
    EXPECT_EQ(Chosen(), 1);
    EXPECT_EQ(Name(CdPlaylist(0).Get()), kAlbumB);
    EXPECT_EQ(Titles(), kTitlesB);

    // Kept offline by the player's preferences: refused, and nothing leaves the machine.
    SetPreference(QStringLiteral("ForceOnline"), 0);
    // With ForceOnline at 0 the call is refused, the state becomes olsOffline and the request
    // count stays at 2.
    EXPECT_EQ(Names()->lookUpAgain(), E_ACCESSDENIED);
    EXPECT_EQ(LookupState(), long(olsOffline));
    EXPECT_EQ(m_server->Requests().size(), 2);
}

// While a rip runs, chooseCandidate returns S_FALSE and renames nothing, not even once the rip
// ends. The choice is kept, and the next insertion names the disc after release B.
TEST_F(DiscChoice, AChoiceDuringARipRenamesNothingAndNamesTheDiscNextTime) {
    Serve(KnowsEveryDisc);
    StartWithPlainDisc();
    ComPtr<IWMPCdromRip> rip;
    ASSERT_EQ(Drive(0).As(&rip), S_OK);
    ASSERT_EQ(rip->startRip(), S_OK);
    EXPECT_EQ(Names()->chooseCandidate(1), S_FALSE);
    EXPECT_EQ(Name(CdPlaylist(0).Get()), kAlbumA);
    EXPECT_EQ(Titles(), kTitlesA);
    ASSERT_TRUE(WaitForRipEnd());
    EXPECT_EQ(Name(CdPlaylist(0).Get()), kAlbumA);

    Reinsert();
    EXPECT_EQ(Name(CdPlaylist(0).Get()), kAlbumB);
    EXPECT_EQ(Titles(), kTitlesB);
}

// A lookup that finds nothing leaves no candidates, Chosen at -1, no origin, and refuses index 0.
TEST_F(DiscChoice, ADiscNoServiceKnowsOffersMusicBrainzsSubmissionPage) {
    Serve(KnowsNoDisc);
    StartWithPlainDisc(olsNotFound);
    EXPECT_EQ(CandidateCount(), 0);
    EXPECT_EQ(Chosen(), -1);
    EXPECT_EQ(Origin(), long(onoNone));
    EXPECT_EQ(Names()->chooseCandidate(0), E_INVALIDARG);

    // The id and TOC the lookup asked MusicBrainz about are those the page is given.
    QString id;
    QString toc;
    // Takes the disc id from the last segment of a discid request, skipping the "-" path used for
    // a lookup by TOC alone, and the TOC from any query with toc=. When several requests match,
    // the last one wins.
    for (const HttpRequest& request : m_server->Requests()) {
        if (request.path.startsWith(QLatin1String("/ws/2/discid/")) &&
            request.path != QLatin1String("/ws/2/discid/-")) {
            id = request.path.section(QLatin1Char('/'), -1);
        }
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("toc=([0-9+]+)")).match(request.query);
        if (match.hasMatch()) {
            toc = match.captured(1);
        }
    }
    ASSERT_EQ(id.size(), 28);
    // The MusicBrainz TOC starts with the first and last track numbers: 1 and 3 for this
    // three-track disc.
    ASSERT_TRUE(toc.startsWith(QLatin1String("1+3+"))) << toc.toStdString();
    CComBSTR url;
    ASSERT_EQ(Names()->get_submissionURL(&url), S_OK);
    // The submission page is the server root plus cdtoc/attach, given the same TOC, track count
    // and id the lookup used.
    EXPECT_EQ(url.ToQString(),
              m_server->Root() + QStringLiteral("/cdtoc/attach?toc=%1&tracks=3&id=%2").arg(toc, id));

    // Still unknown after a restart: "not found" is kept for a day, and the page still offered.
    ReleasePlayer();
    CreatePlayer();
    EXPECT_EQ(LookupState(), long(olsNotFound));
}

/*
 * Runs the disc lookup end to end against a local HTTP server that stands in for both MusicBrainz
 * and CDDB. Each test gives a handler that answers by request path and query, starts CDiscLookup
 * on a disc's ids and waits for its callback. It then checks the outcome, the chosen names, the
 * log and the exact requests the server received. MusicBrainz is asked first, by disc id and then
 * by TOC when needed, and CDDB after it. This covers a single retry after a 503, per-service
 * shares of the time limit, and a minimum gap between MusicBrainz requests.
 */
#include "mediaengine/core/lookup/DiscLookup.h"
#include "tests/mediaengine/core/lookup/ThreeTrackDisc.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/MusicBrainzJson.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <optional>

namespace {

using Outcome = LookupResult::Outcome;
// One title for each of the three tracks of the test disc.
const QStringList kTitles{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")};
const QByteArray kNotFoundJson =
    R"({"error":"Not Found","help":"For usage, please see: https://musicbrainz.org/development/mmd"})";

// A 200 answer holding one release, r1, whose country and script match the preferences given to
// the lookup, with the three titles.
HttpAnswer MbFound(const QString& discId) {
    return {200, MbAnswer(discId, {{"r1", QStringLiteral("アルバム"), QStringLiteral("歌手"), "2001", "JP",
                                    "Jpan", discId.isEmpty() ? QString() : discId, kTitles}})};
}

// TOC lookups go to the disc id "-" and carry the TOC in the query.
bool IsToc(const HttpRequest& r) {
    return r.path == "/ws/2/discid/-";
}
bool IsCddb(const HttpRequest& r) {
    return r.path == "/~cddb/cddb.cgi";
}

// Both services point at the local server. An address is set so CDDB is asked, and the zero
// interval keeps the tests from waiting between MusicBrainz requests.
LookupSettings SettingsFor(const CLocalHttpServer& server) {
    LookupSettings settings = LookupSettings::FromEnvironment();
    settings.musicBrainzRoot = server.Root();
    settings.cddbUrl = server.Root() + "/~cddb/cddb.cgi";
    settings.cddbEmail = QStringLiteral("tester@example.org");
    settings.timeoutMs = 5000;
    settings.musicBrainzIntervalMs = 0;
    return settings;
}

LookupResult LookUp(const LookupSettings& settings, const DiscIds& ids = DiscIds::Of(ThreeTrackDisc())) {
    // Japan and Japanese script are the preferred release country and script.
    CDiscLookup lookup(settings, {QStringLiteral("JP"), QStringLiteral("Jpan")});
    std::optional<LookupResult> result;
    lookup.Start(ids, [&](const LookupResult& r) { result = r; });
    // qWaitFor keeps processing events while waiting, which the lookup's network replies need. If
    // the callback never comes, a default result is returned, so later checks fail instead of
    // crashing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 15000));
    return result.value_or(LookupResult{});
}

} // namespace

TEST(DiscLookup, ExactDiscIdMatchAsksOnceAndSaysWhoItIs) {
    // Every request gets the exact release, so one request must suffice.
    CLocalHttpServer server([](const HttpRequest&) { return MbFound(kThreeTrackId); });
    LookupSettings settings = SettingsFor(server);
    settings.userAgent = LookupSettings::UserAgentFor("1.2", "https://example.com/o");
    const LookupResult result = LookUp(settings);
    ASSERT_EQ(result.outcome, Outcome::Found) << result.log.toStdString();
    EXPECT_EQ(result.names.album, QStringLiteral("アルバム"));
    const QList<HttpRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].path, "/ws/2/discid/" + kThreeTrackId);
    EXPECT_TRUE(requests[0].query.contains("inc=artist-credits+recordings"))
        << requests[0].query.toStdString();
    // The User-Agent has the form "name/version ( contact )".
    EXPECT_EQ(requests[0].userAgent, "Ollivane/1.2 ( https://example.com/o )")
        << "the service asks for a contact";
}

TEST(DiscLookup, AnUnknownIdIsLookedUpByItsToc) {
    CLocalHttpServer server([](const HttpRequest& r) {
        // The disc-id request gets 404 and the TOC request gets the release.
        return IsToc(r) ? MbFound(QString()) : HttpAnswer{404, kNotFoundJson};
    });
    const LookupResult result = LookUp(SettingsFor(server));
    ASSERT_EQ(result.outcome, Outcome::Found) << result.log.toStdString();
    const QList<HttpRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2);
    // The TOC is first track, track count, lead-out, then each track's offset, joined with "+".
    EXPECT_TRUE(requests[1].query.contains("toc=1+3+70150+150+20150+45150"))
        << requests[1].query.toStdString();
}

// MusicBrainz answers only 503 here, and CDDB's answer carries its text as Shift_JIS bytes.
TEST(DiscLookup, CddbAnswersWhenMusicBrainzCannotInShiftJis) {
    const QByteArray entry =
        "210 misc 1a03a503 CD database entry follows\r\n" +
        QByteArray::fromHex(
            "445449544c453d89cc8ee8202f20835c955c8341838b836f83800a") + // DTITLE=歌手 / ソ表アルバム
        "TTITLE0=a\r\nTTITLE1=b\r\nTTITLE2=c\r\n.\r\n";
    CLocalHttpServer server([&](const HttpRequest& r) {
        if (!IsCddb(r)) {
            return HttpAnswer{503, "<html>rate limited</html>"};
        }
        // The query carries the disc's CDDB id, track count, offsets and length in seconds, with
        // spaces encoded as "+".
        if (r.query.startsWith("cmd=cddb+query+1a03a503+3+150+20150+45150+935&")) {
            return HttpAnswer{200, "200 misc 1a03a503 x / y\r\n"};
        }
        // The read uses the category and id taken from the query's answer.
        if (r.query.startsWith("cmd=cddb+read+misc+1a03a503&")) {
            return HttpAnswer{200, entry};
        }
        // Any other command gets a CDDB syntax error.
        return HttpAnswer{200, "500 Command syntax error\r\n"};
    });
    const LookupResult result = LookUp(SettingsFor(server));
    ASSERT_EQ(result.outcome, Outcome::Found) << result.log.toStdString();
    EXPECT_EQ(result.names.album, QStringLiteral("ソ表アルバム"));
    EXPECT_EQ(result.names.source, "CDDB misc/1a03a503");
    const QList<HttpRequest> requests = server.Requests();
    // The four requests are MusicBrainz, its one retry, the CDDB query and the CDDB read.
    ASSERT_EQ(requests.size(), 4) << "MusicBrainz's 503 is asked again once";
    EXPECT_TRUE(requests[2].query.contains("proto=6")) << requests[2].query.toStdString();
    // The address is split at "@" into the greeting's user and host words.
    EXPECT_TRUE(requests[2].query.contains("hello=tester+example.org+Ollivane+"))
        << "the user's own address: " << requests[2].query.toStdString();
}

TEST(DiscLookup, WhatComesOfBadOrMissingAnswers) {
    struct Case {
        const char* name;
        CLocalHttpServer::Handler handler;
        Outcome outcome;
    };
    const QList<Case> cases{
        // Every service answered and none knows the disc: that may be kept as "not found".
        {"not found anywhere",
         [](const HttpRequest& r) {
             return IsCddb(r) ? HttpAnswer{200, "202 No match for disc ID 1a03a503.\r\n"}
                              : HttpAnswer{404, kNotFoundJson};
         },
         Outcome::NotFound},
        // A service that failed leaves the question open.
        {"rate limited, then no match",
         [](const HttpRequest& r) {
             return IsCddb(r) ? HttpAnswer{200, "202 No match\r\n"} : HttpAnswer{503, ""};
         },
         Outcome::Failed},
        {"malformed JSON, then a server error",
         [](const HttpRequest& r) {
             return IsCddb(r) ? HttpAnswer{200, "402 Server error.\r\n"}
                              : HttpAnswer{200, "{\"releases\": [{\"id\""};
         },
         Outcome::Failed},
        {"unknown CDDB status",
         [](const HttpRequest& r) {
             return IsCddb(r) ? HttpAnswer{200, "999 ???\r\n"} : HttpAnswer{404, kNotFoundJson};
         },
         Outcome::Failed},
        {"redirect loop",
         [](const HttpRequest& r) {
             // The 302 points back at the request's own path and query, so following redirects
             // never ends and the lookup must give up.
             return HttpAnswer{302, "", 0, (r.path + "?" + r.query).toLatin1()};
         },
         Outcome::Failed},
        {"an answer beyond the size limit",
         [](const HttpRequest&) {
             // 3 << 20 is 3,145,728 bytes of spaces.
             return HttpAnswer{200, QByteArray(3 << 20, ' ')};
         },
         Outcome::Failed},
    };
    for (const Case& c : cases) {
        CLocalHttpServer server(c.handler);
        const LookupResult result = LookUp(SettingsFor(server));
        EXPECT_EQ(result.outcome, c.outcome) << c.name << ": " << result.log.toStdString();
        // Even a failure must leave a log that says why.
        EXPECT_FALSE(result.log.isEmpty()) << c.name;
    }
}

TEST(DiscLookup, NoServerAndASlowServerEndWithinTheTimeLimit) {
    // The server waits 10 s before answering, far past the 300 ms limit.
    CLocalHttpServer slow([](const HttpRequest&) { return HttpAnswer{200, "", 10000}; });
    LookupSettings settings = SettingsFor(slow);
    settings.timeoutMs = 300;
    QElapsedTimer clock;
    clock.start();
    LookupResult result = LookUp(settings);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    // The 3000 ms bound leaves room above the 300 ms limit but fails if the server's 10 s delay is
    // waited out.
    EXPECT_LT(clock.elapsed(), 3000);

    CLocalHttpServer gone([](const HttpRequest&) { return HttpAnswer{}; });
    settings = SettingsFor(gone);
    // The server is stopped before the lookup starts, so connections are refused.
    gone.Stop();
    result = LookUp(settings);
    EXPECT_EQ(result.outcome, Outcome::Failed) << result.log.toStdString();
}

// The disc-id request gets 404 and the TOC request follows it, so two MusicBrainz requests must be
// spaced out.
TEST(DiscLookup, MusicBrainzIsAskedAtMostOncePerInterval) {
    CLocalHttpServer server([](const HttpRequest& r) {
        return IsToc(r) ? MbFound(QString()) : HttpAnswer{404, kNotFoundJson};
    });
    LookupSettings settings = SettingsFor(server);
    settings.musicBrainzIntervalMs = 400;
    ASSERT_EQ(LookUp(settings).outcome, Outcome::Found);
    const QList<HttpRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2);
    // 350 ms against the 400 ms interval allows 50 ms of slack in the timestamps.
    EXPECT_GE(requests[1].atMs - requests[0].atMs, 350);
}

namespace {

// A CDDB entry for the three-track disc, with the layout it gives.
QByteArray CddbEntry(const QString& category, const QString& title, const QList<int>& offsets, int seconds,
                     const QStringList& titles) {
    // Builds an entry in the layout ParseEntry reads: "#\t" offset lines, a "# Disc length" line,
    // DTITLE, one TTITLE per title, and a terminating ".".
    QByteArray entry = "210 " + category.toLatin1() +
                       " 1a03a503 CD database entry follows\r\n# xmcd\r\n#\r\n"
                       "# Track frame offsets:\r\n";
    for (const int offset : offsets) {
        entry += "#\t" + QByteArray::number(offset) + "\r\n";
    }
    entry += "#\r\n# Disc length: " + QByteArray::number(seconds) + " seconds\r\n#\r\nDISCID=1a03a503\r\n";
    entry += "DTITLE=" + title.toUtf8() + "\r\n";
    for (int i = 0; i < titles.size(); ++i) {
        entry += "TTITLE" + QByteArray::number(i) + "=" + titles[i].toUtf8() + "\r\n";
    }
    return entry + ".\r\n";
}

// Joins each candidate's source in order, so one comparison checks which candidates came back and
// in what order.
QString Sources(const LookupResult& result) {
    QStringList sources;
    for (const DiscCandidate& c : result.candidates) {
        sources << c.names.source;
    }
    return sources.join(QStringLiteral(" | "));
}

} // namespace

TEST(DiscLookup, ADiscKnownAsACdStubIsLookedUpByTocAndElseNamedFromTheStub) {
    const QByteArray stub = MbStub(kThreeTrackId, QStringLiteral("スタブ"), QStringLiteral("歌手"), kTitles);
    struct Case {
        const char* name;
        HttpAnswer toc;
        QString source;  // of the names taken
        QString sources; // of every candidate
    };
    // The disc id returns a CD stub. A release found by TOC is taken, with the stub kept as a
    // second candidate. If no release matches or the TOC lookup fails, the stub's names are used.
    const QList<Case> cases{
        {"a release matches the TOC", MbFound(QString()), "MusicBrainz release r1",
         "MusicBrainz release r1 | MusicBrainz CD stub " + kThreeTrackId},
        {"no release matches", HttpAnswer{200, MbAnswer(QString(), {})},
         "MusicBrainz CD stub " + kThreeTrackId, "MusicBrainz CD stub " + kThreeTrackId},
        {"the TOC lookup fails", HttpAnswer{500, "<html>oops</html>"}, "MusicBrainz CD stub " + kThreeTrackId,
         "MusicBrainz CD stub " + kThreeTrackId},
    };
    for (const Case& c : cases) {
        // The handler captures the case by reference; disc-id requests get the stub and TOC
        // requests get the case's answer.
        CLocalHttpServer server([&](const HttpRequest& r) {
            if (IsCddb(r)) {
                return HttpAnswer{200, "202 No match\r\n"};
            }
            return IsToc(r) ? c.toc : HttpAnswer{200, stub};
        });
        const LookupResult result = LookUp(SettingsFor(server));
        ASSERT_EQ(result.outcome, Outcome::Found) << c.name << ": " << result.log.toStdString();
        EXPECT_EQ(result.names.source, c.source) << c.name;
        EXPECT_EQ(Sources(result), c.sources) << c.name;
        const QList<HttpRequest> requests = server.Requests();
        ASSERT_EQ(requests.size(), 2) << c.name << ": the TOC is asked, CDDB is not";
        EXPECT_TRUE(IsToc(requests[1])) << c.name;
    }
}

// Both entries share the disc's CDDB id, but only the second has the disc's layout of offsets and
// length, so the layout picks the entry.
TEST(DiscLookup, CddbEntriesAreChosenByTheirLayoutNotByTheirPlaceInTheList) {
    const QList<int> layout{150, 20150, 45150};
    // The disc's freedb id collides with another disc's entry, listed first.
    const QByteArray colliding =
        CddbEntry("rock", "Other / Colliding", {150, 30000, 60000}, 1200, {"p", "q", "r"});
    const QByteArray right = CddbEntry("misc", QStringLiteral("歌手 / 正しい"), layout, 935, kTitles);
    struct Case {
        const char* name;
        QByteArray query;
        Outcome outcome;
        QString sources;
    };
    const QList<Case> cases{
        {"inexact matches, the second fits",
         "211 Found inexact matches, list follows (until terminating `.')\r\nrock 1a03a503 Other / "
         "Colliding\r\n"
         "misc 1a03a503 A / B\r\n.\r\n",
         Outcome::Found, "CDDB misc/1a03a503"},
        {"exact matches, the first is another disc",
         "210 Found exact matches, list follows (until terminating `.')\r\nrock 1a03a503 Other / "
         "Colliding\r\n"
         "misc 1a03a503 A / B\r\n.\r\n",
         Outcome::Found, "CDDB misc/1a03a503"},
        {"the only match is another disc", "200 rock 1a03a503 Other / Colliding\r\n", Outcome::NotFound, ""},
    };
    for (const Case& c : cases) {
        CLocalHttpServer server([&](const HttpRequest& r) {
            if (!IsCddb(r)) {
                return HttpAnswer{404, kNotFoundJson};
            }
            if (r.query.startsWith("cmd=cddb+query+")) {
                return HttpAnswer{200, c.query};
            }
            // Reads in the rock category get the colliding entry; any other read gets the right
            // one.
            return HttpAnswer{200, r.query.startsWith("cmd=cddb+read+rock+") ? colliding : right};
        });
        const LookupResult result = LookUp(SettingsFor(server));
        EXPECT_EQ(result.outcome, c.outcome) << c.name << ": " << result.log.toStdString();
        EXPECT_EQ(Sources(result), c.sources) << c.name;
        // Each rejected entry is logged as "not this disc", including when the right one is found
        // later.
        EXPECT_TRUE(result.log.contains("not this disc")) << c.name << ": " << result.log.toStdString();
        if (c.outcome == Outcome::Found) {
            EXPECT_EQ(result.names.album, QStringLiteral("正しい")) << c.name;
            EXPECT_EQ(result.candidates[0].match, DiscCandidate::Match::CddbEntry) << c.name;
        }
    }
}

TEST(DiscLookup, AnEnhancedCdsCddbEntryNamesItsAudioTracks) {
    // The MusicBrainz ids stay those of the three audio tracks, while the CDDB fields are set to
    // four tracks and the whole disc.
    DiscIds ids = DiscIds::Of(ThreeTrackDisc());
    // As the disc helper counts an enhanced CD for CDDB: its data track after the audio.
    ids.cddbTrackCount = 4;
    ids.cddbOffsets = {150, 20150, 45150, 81550};
    ids.cddbSeconds = 1300;
    CLocalHttpServer server([](const HttpRequest& r) {
        if (!IsCddb(r)) {
            return HttpAnswer{404, kNotFoundJson};
        }
        if (r.query.startsWith("cmd=cddb+query+")) {
            return HttpAnswer{200, "200 data 1a03a503 A / Enhanced\r\n"};
        }
        return HttpAnswer{200, CddbEntry("data", "A / Enhanced", {150, 20150, 45150, 81550}, 1300,
                                         {"one", "two", "three", "Data"})};
    });
    const LookupResult result = LookUp(SettingsFor(server), ids);
    ASSERT_EQ(result.outcome, Outcome::Found) << result.log.toStdString();
    ASSERT_EQ(result.names.tracks.size(), 3);
    EXPECT_EQ(result.names.tracks[2].title, "three");
}

// The delay is the Retry-After seconds in milliseconds, capped at maxRetryAfterMs. "1" gives 1000
// ms; "3600" gives 3,600,000 ms, capped to 1500.
TEST(DiscLookup, A503IsAskedAgainOnceAfterTheDelayItAsksForBounded) {
    // The delay the server asked for, at most the bound: what the lookup waits before asking again.
    const struct {
        QByteArray retryAfter;
        const char* delay;
    } cases[] = {{"1", "asked again in 1000 ms"}, {"3600", "asked again in 1500 ms"}};
    for (const auto& [retryAfter, delay] : cases) {
        SCOPED_TRACE(retryAfter.toStdString());
        std::atomic<int> asked{0};
        CLocalHttpServer server([&](const HttpRequest&) {
            HttpAnswer busy{503, "<html>busy</html>"};
            busy.retryAfter = retryAfter;
            // Only the first request gets the 503; the retry gets the release.
            return asked++ == 0 ? busy : MbFound(kThreeTrackId);
        });
        LookupSettings settings = SettingsFor(server);
        settings.maxRetryAfterMs = 1500;
        const LookupResult result = LookUp(settings);
        ASSERT_EQ(result.outcome, Outcome::Found) << result.log.toStdString();
        const QList<HttpRequest> requests = server.Requests();
        ASSERT_EQ(requests.size(), 2);
        EXPECT_TRUE(result.log.contains(QLatin1String(delay))) << result.log.toStdString();
    }
}

// With a 2500 ms limit, MusicBrainz gets 1500 ms before it is abandoned, and CDDB still has time
// for its query and read.
TEST(DiscLookup, AHangingMusicBrainzLeavesCddbItsShareOfTheTime) {
    CLocalHttpServer server([](const HttpRequest& r) {
        if (!IsCddb(r)) {
            return HttpAnswer{200, MbAnswer(kThreeTrackId, {}), 60000}; // takes the connection, says nothing
        }
        if (r.query.startsWith("cmd=cddb+query+")) {
            return HttpAnswer{200, "200 misc 1a03a503 A / B\r\n"};
        }
        return HttpAnswer{200, CddbEntry("misc", "A / B", {150, 20150, 45150}, 935, kTitles)};
    });
    LookupSettings settings = SettingsFor(server);
    settings.timeoutMs = 2500;
    const LookupResult result = LookUp(settings);
    ASSERT_EQ(result.outcome, Outcome::Found) << result.log.toStdString();
    EXPECT_EQ(result.names.source, "CDDB misc/1a03a503");
    EXPECT_TRUE(result.log.contains("MusicBrainz: no answer within its 1500 ms")) << result.log.toStdString();
}

// Without an address CDDB is skipped, not failed. The MusicBrainz 404 alone then gives NotFound,
// and the log says CDDB was not asked.
TEST(DiscLookup, WithoutTheUsersAddressCddbIsNotAsked) {
    CLocalHttpServer server([](const HttpRequest& r) {
        return IsCddb(r) ? HttpAnswer{200, "200 misc 1a03a503 A / B\r\n"} : HttpAnswer{404, kNotFoundJson};
    });
    LookupSettings settings = SettingsFor(server);
    settings.cddbEmail.clear();
    const LookupResult result = LookUp(settings);
    EXPECT_EQ(result.outcome, Outcome::NotFound) << result.log.toStdString();
    for (const HttpRequest& r : server.Requests()) {
        EXPECT_FALSE(IsCddb(r)) << r.query.toStdString();
    }
    EXPECT_TRUE(result.log.contains("CDDB not asked")) << result.log.toStdString();
}

// Addresses are trimmed and kept only with a dotted host and no "+", blank or "&". A blank contact
// drops the parenthesised part of the User-Agent.
TEST(LookupSettings, TheGreetingTakesOnlyAPlainAddressAndTheUserAgentAContactWhenThereIsOne) {
    struct Case {
        QString given;
        QString taken;
    };
    const QList<Case> cases{
        {"user@example.org", "user@example.org"},
        {"  first.last-1@mail.example.co.jp ", "first.last-1@mail.example.co.jp"},
        {"", ""},
        {"user", ""},
        {"user@localhost", ""},
        {"a+b@example.org", ""}, // "+" joins the greeting's words
        {"a b@example.org", ""},
        {"user@example.org&cmd=x", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LookupSettings::CheckedEmail(c.given), c.taken) << c.given.toStdString();
    }
    EXPECT_EQ(LookupSettings::UserAgentFor("1.2", "https://example.com/o"),
              "Ollivane/1.2 ( https://example.com/o )");
    EXPECT_EQ(LookupSettings::UserAgentFor("1.2", " "), "Ollivane/1.2");
}

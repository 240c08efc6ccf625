/*
 * Checks the disc name cache against a real SQLite file. Answers written by one cache object are
 * read back by another object opened on the same file. How long a kept answer stays fresh depends
 * on how sure its match was: 183 days for a disc id match and one day for the other matches or a
 * not-found answer, while a failed lookup is never stored. Each test opens the cache before any
 * Store or Find. A file that is not a database makes Open, Store and Find fail and leaves the file
 * as it was.
 */
#include "mediaengine/core/lookup/DiscNameCache.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

const QString kId = QStringLiteral("5GC2xPukEmCEOLJDB.a3MaCV0.Y-");

// Builds the same names on every call, so a read-back answer can be compared by value with a fresh
// copy.
DiscNames Names() {
    DiscNames names;
    names.album = QStringLiteral("アルバム");
    names.albumArtist = QStringLiteral("歌手");
    names.tracks = {{QStringLiteral("一"), QStringLiteral("歌手")},
                    {QStringLiteral("二"), QStringLiteral("客演")}};
    names.source = QStringLiteral("MusicBrainz release r1");
    return names;
}

// The taken candidate carries the given match and is disc 2 of 2. The other is a CDDB entry with a
// different album, so a round trip must keep both candidates, their order and every field.
LookupResult Found(DiscCandidate::Match match) {
    LookupResult result;
    result.outcome = LookupResult::Outcome::Found;
    result.names = Names();
    DiscCandidate taken;
    taken.match = match;
    taken.id = QStringLiteral("r1");
    taken.country = QStringLiteral("JP");
    taken.year = QStringLiteral("2001");
    taken.discNumber = 2;
    taken.discCount = 2;
    taken.names = Names();
    DiscCandidate other = taken;
    other.service = DiscCandidate::Service::Cddb;
    other.match = DiscCandidate::Match::CddbEntry;
    other.id = QStringLiteral("misc/1a03a503");
    other.names.album = QStringLiteral("別の名前");
    result.candidates = {taken, other};
    return result;
}

LookupResult NotFound() {
    LookupResult result;
    result.outcome = LookupResult::Outcome::NotFound;
    return result;
}

// A zero-byte file opens as a new, empty database, unlike the missing file in the second test,
// which Open refuses.
QString EmptyDatabase(const CTempDir& dir) {
    const QString file = dir.File(QStringLiteral("library.db"));
    QFile(file).open(QIODevice::WriteOnly); // an empty file is an empty database
    return file;
}

} // namespace

TEST(DiscNameCache, KeepsAnswersAcrossOpensAndAsksAgainADayAfterNotFound) {
    CTempDir dir;
    const QString file = EmptyDatabase(dir);
    // A fixed UTC instant makes each freshness boundary exact instead of depending on the wall
    // clock.
    const QDateTime asked = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    {
        // This object is destroyed at the end of the block, so the reads below can come only from
        // the file.
        CDiscNameCache cache;
        ASSERT_TRUE(cache.Open(file));
        ASSERT_TRUE(cache.Store(kId, Found(DiscCandidate::Match::DiscId), asked));
        ASSERT_TRUE(cache.Store(QStringLiteral("unknown"), NotFound(), asked));
    }
    CDiscNameCache cache;
    ASSERT_TRUE(cache.Open(file));
    // Three years is past the 183 days of a disc id match, yet Find still returns the names and
    // candidates.
    const auto found = cache.Find(kId, asked.addYears(3));
    ASSERT_TRUE(found && found->found);
    EXPECT_EQ(found->names, Names());
    EXPECT_EQ(found->candidates, Found(DiscCandidate::Match::DiscId).candidates);

    // A not-found answer is still returned at 23 hours but not from 24 hours on, unlike a found
    // answer, which outlives its due time.
    const auto notFound = cache.Find(QStringLiteral("unknown"), asked.addSecs(23 * 3600));
    ASSERT_TRUE(notFound);
    EXPECT_FALSE(notFound->found);
    EXPECT_FALSE(cache.Find(QStringLiteral("unknown"), asked.addSecs(24 * 3600)));
    EXPECT_FALSE(cache.Find(QStringLiteral("unknown"), asked.addSecs(-60))) << "a clock set back asks again";
    EXPECT_FALSE(cache.Find(QStringLiteral("never asked"), asked));
}

TEST(DiscNameCache, AFileThatIsNoDatabaseIsLeftAloneAndNothingIsCached) {
    CTempDir dir;
    const QString file = dir.File(QStringLiteral("library.db"));
    QFile bad(file);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' are not an SQLite header, so Open reports an error instead of treating the
    // file as a new database.
    bad.write(QByteArray(4096, 'x'));
    bad.close();
    CDiscNameCache cache;
    QString error;
    EXPECT_FALSE(cache.Open(file, &error));
    EXPECT_FALSE(error.isEmpty());
    // Store and Find are called here without a time, and a cache whose Open failed still stores
    // and finds nothing.
    EXPECT_FALSE(cache.Store(kId, Found(DiscCandidate::Match::DiscId)));
    EXPECT_FALSE(cache.Find(kId));
    // The file is read back whole to show that Open neither truncated nor rewrote it.
    QFile check(file);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray(4096, 'x'));
    EXPECT_FALSE(CDiscNameCache().Open(dir.File(QStringLiteral("missing.db"))))
        << "the library makes the file";
}

TEST(DiscNameCache, HowSureAnAnswerWasDecidesWhenItIsAskedAgainAndAFailureIsNotKept) {
    CTempDir dir;
    const QString file = EmptyDatabase(dir);
    const QDateTime asked = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    CDiscNameCache cache;
    ASSERT_TRUE(cache.Open(file));
    // Each match kind with the seconds its found answer stays fresh: 183 days for a disc id match
    // and one day for the rest.
    struct Case {
        DiscCandidate::Match match;
        qint64 freshFor; // seconds
    };
    const QList<Case> cases{
        {DiscCandidate::Match::DiscId, 183 * 24 * 3600},
        {DiscCandidate::Match::Toc, 24 * 3600},
        {DiscCandidate::Match::Stub, 24 * 3600},
        {DiscCandidate::Match::CddbEntry, 24 * 3600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.match));
        // Each pass stores under the same id. If the disc id answer from the first pass were kept,
        // the Toc pass would still be fresh at 86400 s, so this shows that Store replaces the
        // earlier answer.
        ASSERT_TRUE(cache.Store(kId, Found(c.match), asked));
        // Fresh one minute before the limit and due at the limit itself. For a TOC match that is
        // 86340 s fresh and 86400 s stale.
        const auto fresh = cache.Find(kId, asked.addSecs(c.freshFor - 60));
        ASSERT_TRUE(fresh && fresh->found);
        EXPECT_FALSE(fresh->stale);
        // Due: still the disc's names (at once, offline), to be asked again behind them.
        const auto due = cache.Find(kId, asked.addSecs(c.freshFor));
        ASSERT_TRUE(due && due->found);
        EXPECT_TRUE(due->stale);
        EXPECT_EQ(due->names, Names());
    }
    LookupResult failed;
    failed.outcome = LookupResult::Outcome::Failed;
    // Store returns false for a failed lookup, and the Find below, 60 s on, sees the CddbEntry
    // answer from the last pass.
    EXPECT_FALSE(cache.Store(kId, failed, asked.addSecs(10)));
    const auto kept = cache.Find(kId, asked.addSecs(60));
    ASSERT_TRUE(kept && kept->found) << "a failure leaves what was kept";
}

TEST(DiscNameCache, AnswersKeptBeforeTheirSurenessWasRecordedAreAskedAgainADayOn) {
    CTempDir dir;
    const QString file = EmptyDatabase(dir);
    const qint64 asked = 1800000000;
    {
        // Writes the old table by hand, with no column for the match or the candidates: only
        // found, the names as JSON and fetched in epoch seconds.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
        const QByteArray sql =
            "CREATE TABLE disc_names (disc_id TEXT PRIMARY KEY, found INTEGER NOT NULL, names "
            "TEXT NOT NULL, fetched INTEGER NOT NULL); INSERT INTO disc_names VALUES ('" +
            kId.toUtf8() + "', 1, '" + Names().ToJson() + "', " + QByteArray::number(asked) + ")";
        EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    CDiscNameCache cache;
    ASSERT_TRUE(cache.Open(file));
    // A row without a recorded match gets the one-day freshness. It is fresh an hour on, stale at
    // 24 hours, and has no candidates.
    const auto young = cache.Find(kId, QDateTime::fromSecsSinceEpoch(asked + 3600, Qt::UTC));
    ASSERT_TRUE(young && young->found);
    EXPECT_EQ(young->names, Names());
    EXPECT_FALSE(young->stale);
    EXPECT_TRUE(young->candidates.isEmpty());
    const auto old = cache.Find(kId, QDateTime::fromSecsSinceEpoch(asked + 24 * 3600, Qt::UTC));
    ASSERT_TRUE(old && old->stale);
    // Store over the old-form row still succeeds after Open.
    EXPECT_TRUE(cache.Store(kId, Found(DiscCandidate::Match::Toc)));
}

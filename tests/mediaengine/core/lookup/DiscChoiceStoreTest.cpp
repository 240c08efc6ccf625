// The user's choices kept in the library database: read back whole across opens, forgotten when
// emptied, and a row that does not read back (a damaged or foreign value) counts as no choice.
#include "mediaengine/core/lookup/DiscChoiceStore.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The key under which the full choice is stored; the other keys below ("other", "id", "never") are
// plain strings too.
const QString kId = QStringLiteral("5GC2xPukEmCEOLJDB.a3MaCV0.Y-");

// Every field is set, the names are non-ASCII, and the second track has an empty artist, so any
// field lost or altered in the round trip fails the equality checks.
DiscCandidate Candidate() {
    DiscCandidate c;
    c.service = DiscCandidate::Service::Cddb;
    c.match = DiscCandidate::Match::CddbEntry;
    c.id = QStringLiteral("rock/1a03a503");
    c.country = QStringLiteral("JP");
    c.year = QStringLiteral("1999");
    c.discNumber = 2;
    c.discCount = 3;
    c.names.album = QStringLiteral("アルバム");
    c.names.albumArtist = QStringLiteral("歌手");
    c.names.tracks = {{QStringLiteral("一"), QStringLiteral("歌手")}, {QStringLiteral("二"), QString()}};
    c.names.source = QStringLiteral("CDDB rock/1a03a503");
    return c;
}

QString EmptyDatabase(const CTempDir& dir) {
    const QString file = dir.File(QStringLiteral("library.db"));
    // The QFile is a temporary, so the file is created and closed within this one statement.
    QFile(file).open(QIODevice::WriteOnly); // an empty file is an empty database
    return file;
}

} // namespace

TEST(DiscChoiceStore, KeepsTheChoiceAcrossOpensAndForgetsItWhenEmptied) {
    CTempDir dir;
    const QString file = EmptyDatabase(dir);
    DiscChoice both{Candidate(), QStringLiteral("私の盤")};
    DiscChoice albumOnly{std::nullopt, QStringLiteral("名前だけ")};
    {
        CDiscChoiceStore store;
        ASSERT_TRUE(store.Open(file));
        ASSERT_TRUE(store.Store(kId, both));
        ASSERT_TRUE(store.Store(QStringLiteral("other"), albumOnly));
    }
    CDiscChoiceStore store;
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.Find(kId), both);
    EXPECT_EQ(store.Find(QStringLiteral("other")), albumOnly);
    EXPECT_EQ(store.Find(QStringLiteral("never")), std::nullopt);
    // Storing an empty DiscChoice removes the entry: Find then reports no choice.
    ASSERT_TRUE(store.Store(kId, DiscChoice{}));
    EXPECT_EQ(store.Find(kId), std::nullopt);

    CDiscChoiceStore missing;
    // The store does not create a missing file, and Store on a store whose Open failed also fails.
    EXPECT_FALSE(missing.Open(dir.File(QStringLiteral("absent.db")))) << "the library makes the file";
    EXPECT_FALSE(missing.Store(kId, both));
}

TEST(DiscChoiceStore, ARowThatDoesNotReadBackIsNoChoice) {
    // Each bad row below is this valid JSON with one thing changed, or a value that is not a
    // choice object at all.
    const QByteArray good = DiscChoice{Candidate(), QString()}.ToJson();
    QByteArray otherService = good;
    // The service name is replaced with one the reader does not know.
    otherService.replace("\"CDDB\"", "\"Gracenote\"");
    QByteArray noTracks = good;
    // Renaming the key leaves the JSON valid but without its tracks field.
    noTracks.replace("tracks", "tricks");
    const QByteArray rows[] = {
        "",           "not json", "[]", "{}", R"({"album":""})", R"({"album":"a","candidate":"text"})",
        otherService, noTracks,
    };
    CTempDir dir;
    const QString file = EmptyDatabase(dir);
    CDiscChoiceStore store;
    ASSERT_TRUE(store.Open(file));
    sqlite3* db = nullptr;
    // A second, raw sqlite connection writes rows directly into the store's table, outside the
    // store.
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    for (const QByteArray& row : rows) {
        SCOPED_TRACE(row.toStdString());
        sqlite3_stmt* statement = nullptr;
        // All rows use the same key, so each INSERT OR REPLACE overwrites the last and Find sees
        // only the current bad row.
        ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO disc_choices VALUES (?, ?)", -1, &statement,
                                     nullptr),
                  SQLITE_OK);
        sqlite3_bind_text(statement, 1, "id", -1, SQLITE_STATIC);
        // The length is passed explicitly, so the empty row is bound as zero-length text.
        sqlite3_bind_text(statement, 2, row.constData(), int(row.size()), SQLITE_STATIC);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
        sqlite3_finalize(statement);
        EXPECT_EQ(store.Find(QStringLiteral("id")), std::nullopt);
    }
    sqlite3_close(db);
    // This control proves the unchanged JSON parses, so each rejection above comes from its single
    // change.
    ASSERT_TRUE(DiscChoice::FromJson(good).has_value())
        << "the rows above differ from a good one in one point";
}

/*
 * Keeps lookup answers in a disc_names table inside an existing SQLite file, one row per disc id.
 * Open connects to the file, makes the table and adds columns that older tables lack; it must
 * succeed first, or Find returns nothing and Store returns false. Store writes a found answer's
 * names and candidates as JSON, together with the fetch time and how sure the taken answer was.
 * Find reads that row back and compares its age with the time allowed for that sureness.
 */
#include "mediaengine/core/lookup/DiscNameCache.h"
#include "mediaengine/Logging.h"
#include "mediaengine/core/lookup/SqliteStatement.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>
#include <sqlite3.h>

namespace {

using namespace sqlitestatement;

// A stored sureness from 0 up to CddbEntry is read back as a Match; anything else, such as the -1
// of "not found" or of older rows, gets the one-day keep.
constexpr int kMatches = int(DiscCandidate::Match::CddbEntry) + 1;

bool HasColumn(sqlite3* db, const char* name) {
    Statement statement = Prepare(db, "PRAGMA table_info(disc_names)");
    while (statement && sqlite3_step(statement.get()) == SQLITE_ROW) {
        if (Column(statement.get(), 1) == name) {
            return true;
        }
    }
    return false;
}

// Each candidate's own JSON is parsed back to an object so that the whole list becomes one compact
// JSON array for the candidates column.
QByteArray CandidatesJson(const QList<DiscCandidate>& candidates) {
    QJsonArray list;
    for (const DiscCandidate& c : candidates) {
        list.append(QJsonDocument::fromJson(c.ToJson()).object());
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

// What cannot be read is left out: the names themselves stand without their candidates.
QList<DiscCandidate> CandidatesFrom(const QByteArray& json) {
    QList<DiscCandidate> candidates;
    // Empty or unreadable text, like the '' default of rows stored before the column existed,
    // gives an empty array and so no candidates.
    for (const auto& value : QJsonDocument::fromJson(json).array()) {
        if (const std::optional<DiscCandidate> c =
                DiscCandidate::FromJson(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact))) {
            candidates << *c;
        }
    }
    return candidates;
}

} // namespace

CDiscNameCache::~CDiscNameCache() {
    // sqlite3_close on a null handle does nothing, so a cache that was never opened is destroyed
    // without error.
    sqlite3_close(m_db);
}

qint64 CDiscNameCache::KeepSeconds(DiscCandidate::Match match) {
    // A disc-id match stands 183 days (15811200 s); a TOC match, a stub or a CDDB entry stands one
    // day (86400 s).
    return match == DiscCandidate::Match::DiscId ? kDiscIdSeconds : kDaySeconds;
}

bool CDiscNameCache::Open(const QString& file, QString* error, int busyTimeoutMs) {
    // Any earlier connection is closed first, so a failed Open leaves the cache closed rather than
    // still on the old file.
    sqlite3_close(m_db);
    m_db = nullptr;
    sqlite3* db = nullptr;
    // sqlite3_open_v2 can hand back a handle even when it fails, so fail takes the message from
    // that handle when there is one, and closes it.
    const auto fail = [&] {
        if (error) {
            *error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("cannot open %1").arg(file);
        }
        sqlite3_close(db);
        return false;
    };
    // Never creates the file: the library made it, and a library that could not be opened is left alone.
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        return fail();
    }
    // Waits up to busyTimeoutMs for another connection's lock before a statement fails with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db, busyTimeoutMs);
    // "sureness" is the match of the answer taken (-1 for "not found" and for answers kept before
    // it was recorded, which are asked again a day on).
    if (sqlite3_exec(
            db,
            "CREATE TABLE IF NOT EXISTS disc_names (disc_id TEXT PRIMARY KEY, found INTEGER NOT NULL, "
            "names TEXT NOT NULL, fetched INTEGER NOT NULL, sureness INTEGER NOT NULL DEFAULT -1, "
            "candidates TEXT NOT NULL DEFAULT '')",
            nullptr, nullptr, nullptr) != SQLITE_OK) {
        return fail();
    }
    // ADD COLUMN fails on a column that already exists, so each column is added only when
    // HasColumn does not find it.
    for (const auto& [name, sql] :
         {std::pair{"sureness", "ALTER TABLE disc_names ADD COLUMN sureness INTEGER NOT NULL DEFAULT -1"},
          std::pair{"candidates", "ALTER TABLE disc_names ADD COLUMN candidates TEXT NOT NULL DEFAULT ''"}}) {
        if (!HasColumn(db, name) && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            return fail();
        }
    }
    // The handle is kept only after every step has succeeded.
    m_db = db;
    return true;
}

std::optional<CDiscNameCache::Entry> CDiscNameCache::Find(const QString& discId, const QDateTime& now) const {
    if (!m_db || discId.isEmpty()) {
        return std::nullopt;
    }
    Statement statement =
        Prepare(m_db, "SELECT found, names, fetched, sureness, candidates FROM disc_names WHERE disc_id = ?");
    if (!statement) {
        return std::nullopt;
    }
    Bind(statement.get(), 1, discId.toUtf8());
    if (sqlite3_step(statement.get()) != SQLITE_ROW) {
        return std::nullopt;
    }
    Entry entry;
    entry.found = sqlite3_column_int(statement.get(), 0) != 0;
    // Seconds since the row was written: fetched 1000 with now 1500 gives 500.
    const qint64 age = now.toSecsSinceEpoch() - sqlite3_column_int64(statement.get(), 2);
    const int sureness = sqlite3_column_int(statement.get(), 3);
    if (!entry.found) {
        // A clock set back counts as old: the disc is asked about again.
        if (age < 0 || age >= kNotFoundSeconds) {
            return std::nullopt;
        }
        return entry;
    }
    const std::optional<DiscNames> names = DiscNames::FromJson(Column(statement.get(), 1));
    if (!names) {
        qCWarning(lcMediaEngine).noquote()
            << "disc lookup: the cached names of" << discId << "cannot be read; asking again";
        // Unreadable names count as never looked up, so the caller asks the services again.
        return std::nullopt;
    }
    entry.names = *names;
    entry.candidates = CandidatesFrom(Column(statement.get(), 4));
    const qint64 keep =
        sureness >= 0 && sureness < kMatches ? KeepSeconds(DiscCandidate::Match(sureness)) : kDaySeconds;
    entry.stale = age < 0 || age >= keep;
    return entry;
}

bool CDiscNameCache::Store(const QString& discId, const LookupResult& result, const QDateTime& now) {
    const bool found = result.outcome == LookupResult::Outcome::Found;
    // Failed lookups and found answers without tracks are not written, so an earlier row for the
    // disc stays as it was.
    if (!m_db || discId.isEmpty() || result.outcome == LookupResult::Outcome::Failed ||
        (found && result.names.tracks.isEmpty())) {
        return false;
    }
    // INSERT OR REPLACE keeps one row per disc id, and a new answer, "not found" included,
    // replaces the old one.
    Statement statement = Prepare(m_db, "INSERT OR REPLACE INTO disc_names (disc_id, found, names, fetched, "
                                        "sureness, candidates) VALUES (?, ?, ?, ?, ?, ?)");
    if (!statement) {
        return false;
    }
    Bind(statement.get(), 1, discId.toUtf8());
    sqlite3_bind_int(statement.get(), 2, found ? 1 : 0);
    Bind(statement.get(), 3, found ? result.names.ToJson() : QByteArray());
    sqlite3_bind_int64(statement.get(), 4, now.toSecsSinceEpoch());
    sqlite3_bind_int(statement.get(), 5,
                     found && !result.candidates.isEmpty() ? int(result.candidates.first().match) : -1);
    Bind(statement.get(), 6, found ? CandidatesJson(result.candidates) : QByteArray());
    // An insert that succeeds ends with SQLITE_DONE; a lock held past the busy timeout ends here
    // with false.
    if (sqlite3_step(statement.get()) != SQLITE_DONE) {
        qCWarning(lcMediaEngine).noquote()
            << "disc lookup: cannot keep the answer for" << discId << ":" << sqlite3_errmsg(m_db);
        return false;
    }
    return true;
}

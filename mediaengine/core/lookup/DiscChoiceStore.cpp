/*
 * Keeps each disc's DiscChoice as JSON text in one SQLite table keyed by disc id. Open has to
 * succeed before Find and Store do anything; without a database, or with an empty id, they give
 * nothing or false. Store writes a non-empty choice over any earlier one and deletes the row for
 * an empty one. Find parses the stored text back and treats text that does not read like a missing
 * row.
 */
#include "mediaengine/core/lookup/DiscChoiceStore.h"
#include "mediaengine/core/lookup/SqliteStatement.h"

#include "mediaengine/Logging.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>
#include <sqlite3.h>

namespace {
using namespace sqlitestatement;
// The window thread reads and writes the table: another writer of the file (ollivane-rip) may
// hold it that long at most. A choice that cannot be kept then still names the disc while it is in.
constexpr int kBusyMs = 250;
} // namespace

QByteArray DiscChoice::ToJson() const {
    // The album is written even when empty; the candidate only when there is one.
    QJsonObject root{{QStringLiteral("album"), album}};
    if (candidate) {
        root.insert(QStringLiteral("candidate"), QJsonDocument::fromJson(candidate->ToJson()).object());
    }
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<DiscChoice> DiscChoice::FromJson(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    DiscChoice choice;
    choice.album = DiscNames::Clean(root.value(QStringLiteral("album")).toString());
    const QJsonValue kept = root.value(QStringLiteral("candidate"));
    // A candidate that does not read, or a value that is not an object, refuses the whole choice
    // instead of keeping only the album.
    if (kept.isObject()) {
        choice.candidate =
            DiscCandidate::FromJson(QJsonDocument(kept.toObject()).toJson(QJsonDocument::Compact));
        if (!choice.candidate) {
            return std::nullopt;
        }
    } else if (!kept.isUndefined() && !kept.isNull()) {
        return std::nullopt;
    }
    // A choice with neither part means no choice, just as Store deletes the row for one.
    if (choice.IsEmpty()) {
        return std::nullopt;
    }
    return choice;
}

CDiscChoiceStore::~CDiscChoiceStore() {
    sqlite3_close(m_db);
}

bool CDiscChoiceStore::Open(const QString& file, QString* error) {
    // Reopening closes the earlier handle first; sqlite3_close does nothing with a null handle.
    sqlite3_close(m_db);
    m_db = nullptr;
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE, a missing file fails here.
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite can return a handle even when opening fails; its message is used then, and the
        // handle is closed either way.
        if (error) {
            *error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("cannot open %1").arg(file);
        }
        sqlite3_close(db);
        return false;
    }
    // When another connection holds a lock, statements wait up to kBusyMs and only then fail as
    // busy.
    sqlite3_busy_timeout(db, kBusyMs);
    if (sqlite3_exec(
            db, "CREATE TABLE IF NOT EXISTS disc_choices (disc_id TEXT PRIMARY KEY, choice TEXT NOT NULL)",
            nullptr, nullptr, nullptr) != SQLITE_OK) {
        if (error) {
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        }
        sqlite3_close(db);
        return false;
    }
    // m_db is set only once the table exists, so IsOpen implies that the table is there.
    m_db = db;
    return true;
}

std::optional<DiscChoice> CDiscChoiceStore::Find(const QString& discId) const {
    if (!m_db || discId.isEmpty()) {
        return std::nullopt;
    }
    Statement statement = Prepare(m_db, "SELECT choice FROM disc_choices WHERE disc_id = ?");
    if (!statement) {
        return std::nullopt;
    }
    Bind(statement.get(), 1, discId.toUtf8());
    // No row and a failed step both read as no choice.
    if (sqlite3_step(statement.get()) != SQLITE_ROW) {
        return std::nullopt;
    }
    std::optional<DiscChoice> choice = DiscChoice::FromJson(Column(statement.get(), 0));
    if (!choice) {
        qCWarning(lcMediaEngine).noquote() << "disc lookup: the user's choice for" << discId
                                           << "cannot be read; the disc is named as if none was made";
    }
    return choice;
}

bool CDiscChoiceStore::Store(const QString& discId, const DiscChoice& choice) {
    if (!m_db || discId.isEmpty()) {
        return false;
    }
    // An empty choice deletes the row, so Find gives nothing for that disc afterwards.
    Statement statement =
        choice.IsEmpty()
            ? Prepare(m_db, "DELETE FROM disc_choices WHERE disc_id = ?")
            : Prepare(m_db, "INSERT OR REPLACE INTO disc_choices (disc_id, choice) VALUES (?, ?)");
    if (!statement) {
        return false;
    }
    Bind(statement.get(), 1, discId.toUtf8());
    if (!choice.IsEmpty()) {
        Bind(statement.get(), 2, choice.ToJson());
    }
    // Deleting a disc that was never stored also ends in SQLITE_DONE and returns true.
    if (sqlite3_step(statement.get()) != SQLITE_DONE) {
        qCWarning(lcMediaEngine).noquote()
            << "disc lookup: cannot keep the user's choice for" << discId << ":" << sqlite3_errmsg(m_db);
        return false;
    }
    return true;
}

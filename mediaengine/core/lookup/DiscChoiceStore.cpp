#include "mediaengine/core/lookup/DiscChoiceStore.h"

#include "mediaengine/Logging.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>
#include <sqlite3.h>

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

Statement Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        statement = nullptr;
    }
    return Statement(statement, sqlite3_finalize);
}

void Bind(sqlite3_stmt* statement, int index, const QByteArray& text) {
    sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

const char* const kServices[] = {"MusicBrainz", "CDDB"};
const char* const kMatches[] = {"DiscId", "Toc", "Stub", "CddbEntry"};

template <class E, std::size_t N>
std::optional<E> FromName(const QString& name, const char* const (&names)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (name == QLatin1String(names[i])) {
            return E(i);
        }
    }
    return std::nullopt;
}

} // namespace

QByteArray DiscChoice::ToJson() const {
    QJsonObject root{{QStringLiteral("album"), album}};
    if (candidate) {
        const DiscCandidate& c = *candidate;
        root.insert(QStringLiteral("candidate"),
                    QJsonObject{{QStringLiteral("service"), QLatin1String(kServices[int(c.service)])},
                                {QStringLiteral("match"), QLatin1String(kMatches[int(c.match)])},
                                {QStringLiteral("id"), c.id},
                                {QStringLiteral("country"), c.country},
                                {QStringLiteral("year"), c.year},
                                {QStringLiteral("discNumber"), c.discNumber},
                                {QStringLiteral("discCount"), c.discCount},
                                {QStringLiteral("names"), QString::fromUtf8(c.names.ToJson())}});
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
    if (kept.isObject()) {
        const QJsonObject o = kept.toObject();
        const auto service =
            FromName<DiscCandidate::Service>(o.value(QStringLiteral("service")).toString(), kServices);
        const auto match =
            FromName<DiscCandidate::Match>(o.value(QStringLiteral("match")).toString(), kMatches);
        const auto names = DiscNames::FromJson(o.value(QStringLiteral("names")).toString().toUtf8());
        if (!service || !match || !names) {
            return std::nullopt;
        }
        DiscCandidate c;
        c.service = *service;
        c.match = *match;
        c.id = DiscNames::Clean(o.value(QStringLiteral("id")).toString());
        c.country = DiscNames::Clean(o.value(QStringLiteral("country")).toString());
        c.year = DiscNames::Clean(o.value(QStringLiteral("year")).toString());
        c.discNumber = qBound(0, o.value(QStringLiteral("discNumber")).toInt(), 99);
        c.discCount = qBound(0, o.value(QStringLiteral("discCount")).toInt(), 99);
        c.names = *names;
        choice.candidate = c;
    } else if (!kept.isUndefined() && !kept.isNull()) {
        return std::nullopt;
    }
    if (choice.IsEmpty()) {
        return std::nullopt;
    }
    return choice;
}

CDiscChoiceStore::~CDiscChoiceStore() {
    sqlite3_close(m_db);
}

bool CDiscChoiceStore::Open(const QString& file, QString* error) {
    sqlite3_close(m_db);
    m_db = nullptr;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        if (error) {
            *error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("cannot open %1").arg(file);
        }
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, 2000);
    if (sqlite3_exec(
            db, "CREATE TABLE IF NOT EXISTS disc_choices (disc_id TEXT PRIMARY KEY, choice TEXT NOT NULL)",
            nullptr, nullptr, nullptr) != SQLITE_OK) {
        if (error) {
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        }
        sqlite3_close(db);
        return false;
    }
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
    if (sqlite3_step(statement.get()) != SQLITE_ROW) {
        return std::nullopt;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
    std::optional<DiscChoice> choice =
        DiscChoice::FromJson(QByteArray(text, sqlite3_column_bytes(statement.get(), 0)));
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
    if (sqlite3_step(statement.get()) != SQLITE_DONE) {
        qCWarning(lcMediaEngine).noquote()
            << "disc lookup: cannot keep the user's choice for" << discId << ":" << sqlite3_errmsg(m_db);
        return false;
    }
    return true;
}

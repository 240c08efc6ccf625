#pragma once
// The few SQLite calls the lookup's tables make, each with its result kept in one place: a
// prepared statement that finalises itself, text bound by copy, a text column read whole.

#include <QByteArray>
#include <memory>
#include <sqlite3.h>

namespace sqlitestatement {

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

// Null when the statement cannot be prepared.
inline Statement Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        statement = nullptr;
    }
    return Statement(statement, sqlite3_finalize);
}

inline void Bind(sqlite3_stmt* statement, int index, const QByteArray& text) {
    sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

inline QByteArray Column(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QByteArray(text, sqlite3_column_bytes(statement, column));
}

} // namespace sqlitestatement

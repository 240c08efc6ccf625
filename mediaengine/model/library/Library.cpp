/*
 * Keeps the media library in an SQLite file and mirrors it in memory. Open checks the file and
 * refuses foreign or damaged ones, loads every item with its attributes into m_entries, and builds
 * an album index plus indexes for the attributes queried most. Put, SetAttribute and Remove write
 * to the database first, and change m_entries and every index only after that write succeeded.
 * ByAttribute and ByAlbum hand out selections watched on an index, which are given back through
 * Release. Prepared statements are cached per SQL text and used through the Statement guard, which
 * resets each one after use.
 */
#include "mediaengine/model/library/Library.h"
#include "mediaengine/Logging.h"

#include <QDebug>
#include <QFileInfo>
#include <algorithm>
#include <sqlite3.h>

namespace {

// urlkey holds the case-folded URL and is UNIQUE, so two URLs that differ only in case are one
// item in the file as well as in FindByUrl.
const char* const kItemsTable = "items("
                                "  id INTEGER PRIMARY KEY,"
                                "  url TEXT NOT NULL,"
                                "  urlkey TEXT NOT NULL UNIQUE)";
// There is one row per item and name, so writing a name again replaces its row through INSERT OR
// REPLACE.
const char* const kAttributesTable = "attributes("
                                     "  item INTEGER NOT NULL REFERENCES items(id) ON DELETE CASCADE,"
                                     "  name TEXT NOT NULL,"
                                     "  value TEXT NOT NULL,"
                                     "  PRIMARY KEY(item, name))";

QByteArray Schema() {
    // IF NOT EXISTS lets the same text run on a new file and on an existing one.
    return QByteArray("CREATE TABLE IF NOT EXISTS ") + kItemsTable + ";CREATE TABLE IF NOT EXISTS " +
           kAttributesTable + ";";
}

// A table's definition as SQLite keeps it once Schema() made it.
QString Definition(const char* table) {
    // sqlite_master keeps a CREATE TABLE statement with its IF NOT EXISTS dropped, so a table made
    // by Schema() reads back exactly as this text. Any other spacing or column list counts as
    // another shape.
    return QStringLiteral("CREATE TABLE ") + QLatin1String(table);
}

// Attribute values and URLs compare without regard to case.
QString FoldedKey(const QString& value) {
    // For example, "ABC" and "abc" give the same key.
    return value.toCaseFolded();
}

QString AlbumOf(const LibraryEntry& entry) {
    const QString title = entry.attributes.value(QStringLiteral("wm/albumtitle"));
    // WM/AlbumTitle wins over Album, and an entry with neither gets an empty album key.
    return title.isEmpty() ? entry.attributes.value(QStringLiteral("album")) : title;
}

// The queries of every job (an entry by its path, a disc's rips by its TOC or album): indexed as the
// library loads, so that no job's first query passes over the whole library.
const char* const kIndexedAtOpen[] = {"sourceurl", "toc"};

// A statement prepared once and kept for the database's life: reset and unbound after each use.
class Statement {
public:
    // The statement belongs to CLibrary's cache, which finalizes it in Close; this guard only
    // resets it.
    explicit Statement(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    ~Statement() {
        if (m_stmt) {
            // Resetting and unbinding lets the cached statement start fresh on its next use, with
            // no values left over from this one.
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return m_stmt != nullptr; }
    void Bind(int index, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed when Bind
        // returns.
        sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void Bind(int index, qint64 value) { sqlite3_bind_int64(m_stmt, index, value); }
    // A failed prepare leaves a null statement, and Step then reports SQLITE_ERROR, so callers
    // fail through their usual checks.
    int Step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_ERROR; }
    bool Run() { return Step() == SQLITE_DONE; }
    qint64 Int(int column) const { return sqlite3_column_int64(m_stmt, column); }
    QString Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        // The length comes from sqlite3_column_bytes, read after sqlite3_column_text. A NULL
        // column gives an empty QString.
        return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)) : QString();
    }

private:
    sqlite3_stmt* m_stmt;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back unless committed.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : m_db(db) {
        // IMMEDIATE takes the write lock at the start, so a busy database fails here, after the
        // busy timeout, rather than partway through the writes.
        m_open = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~Transaction() {
        if (m_open) {
            // Any return before Commit rolls the change back, so no half-written item is left in
            // the file.
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    bool Open() const { return m_open; }
    bool Commit() {
        // A failed COMMIT leaves m_open set, so the destructor still rolls back.
        if (!m_open || sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            return false;
        }
        m_open = false;
        return true;
    }

private:
    sqlite3* m_db;
    bool m_open = false;
};

} // namespace

CLibrary::~CLibrary() {
    Close();
}

void CLibrary::Close() {
    for (auto& [sql, stmt] : m_statements) {
        // Statements are finalized before the close, because sqlite3_close refuses to close a
        // connection that still has unfinalized statements.
        sqlite3_finalize(stmt);
    }
    m_statements.clear();
    if (m_db) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
    // The in-memory state is cleared as well, so a closed library holds no entries and no indexes,
    // and a reopen through Open starts clean.
    m_entries.clear();
    m_attributeIndexes.clear();
    m_albumIndex.reset();
}

sqlite3_stmt* CLibrary::Prepared(const char* sql) {
    // A statement is prepared the first time its SQL is used and then reused. A failed prepare
    // leaves the entry null, so the next call tries again.
    sqlite3_stmt*& stmt = m_statements[sql];
    if (!stmt && sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    return stmt;
}

bool CLibrary::Open(const QString& file, QString* error) {
    QString ignored;
    if (!error) {
        error = &ignored;
    }
    Close();
    sqlite3* db = nullptr;
    const QByteArray path = QFileInfo(file).absoluteFilePath().toUtf8();
    // Even when the open fails, SQLite may allocate a handle that carries the error message; the
    // message is read from it and the handle is then closed.
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        *error =
            QStringLiteral("cannot open the library %1: %2").arg(file, QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_close(db);
        return false;
    }
    // A statement waits up to 2000 ms for a lock held by another connection before it gives up as
    // busy.
    sqlite3_busy_timeout(db, 2000);
    m_db = db;
    // fail reads the SQLite message before Close clears m_db, and leaves the library closed after
    // any failed step.
    auto fail = [&](const QString& what) {
        *error =
            QStringLiteral("library %1: %2: %3").arg(file, what, QString::fromUtf8(sqlite3_errmsg(m_db)));
        Close();
        return false;
    };
    if (const QString problem = CheckAndLoad(); !problem.isEmpty()) {
        return fail(problem);
    }
    // The URL is copied into each entry's attributes as "sourceurl", so the generic attribute
    // index can find entries by it. Put never writes that name to the attributes table.
    for (auto& [id, entry] : m_entries) {
        entry.attributes.insert(QStringLiteral("sourceurl"), entry.url);
    }
    // The album index is built after loading, so it starts with every entry. Update(nullptr,
    // &entry) adds an entry and removes nothing.
    m_albumIndex = std::make_shared<CLibraryIndex>(AlbumOf);
    for (const auto& [id, entry] : m_entries) {
        m_albumIndex->Update(nullptr, &entry);
    }
    // FindByUrl returns 0 until the "sourceurl" index exists, so building it here is what makes
    // lookups by URL work.
    for (const char* name : kIndexedAtOpen) {
        AttributeIndex(QString::fromLatin1(name));
    }
    return true;
}

QString CLibrary::CheckAndLoad() {
    {
        // A file that is not a database, or a damaged one, fails here; it is never overwritten.
        Statement check(Prepared("PRAGMA quick_check"));
        // For a sound database, quick_check's first row is "ok"; otherwise that row describes the
        // first problem found.
        if (!check.Ok() || check.Step() != SQLITE_ROW) {
            return QStringLiteral("not a readable database");
        }
        if (check.Text(0) != QLatin1String("ok")) {
            return QStringLiteral("damaged (%1)").arg(check.Text(0));
        }
    }
    if (const QString foreign = ForeignSchema(); !foreign.isEmpty()) {
        return foreign;
    }
    // Write-ahead logging: a change costs one flush of the log, not several of a journal and the
    // database, so adding a ripped track keeps the UI thread free; every commit is still on disk.
    if (!Exec("PRAGMA foreign_keys = ON") || !Exec("PRAGMA journal_mode = WAL") ||
        !Exec("PRAGMA synchronous = FULL") || !Exec(Schema().constData())) {
        return QStringLiteral("cannot set up the tables");
    }
    int step;
    {
        // Items are loaded before attributes, so every attribute row can find its entry.
        Statement items(Prepared("SELECT id, url FROM items ORDER BY id"));
        while ((step = items.Step()) == SQLITE_ROW) {
            LibraryEntry& entry = m_entries[items.Int(0)];
            entry.id = items.Int(0);
            entry.url = items.Text(1);
        }
        if (step != SQLITE_DONE) {
            return QStringLiteral("cannot read the entries");
        }
    }
    Statement attributes(Prepared("SELECT item, name, value FROM attributes"));
    while ((step = attributes.Step()) == SQLITE_ROW) {
        auto it = m_entries.find(attributes.Int(0));
        // An attribute row whose item is unknown is skipped.
        if (it != m_entries.end()) {
            it->second.attributes.insert(attributes.Text(1), attributes.Text(2));
        }
    }
    return step == SQLITE_DONE ? QString() : QStringLiteral("cannot read the attributes");
}

QString CLibrary::ForeignSchema() {
    // Tables of another shape (another program's, or ours changed by hand) take rows where the
    // entries are not found again, and triggers can undo a change behind the library's back: such a
    // file is refused before anything is written to it.
    Statement schema(Prepared("SELECT type, name, sql FROM sqlite_master"));
    if (!schema.Ok()) {
        return QStringLiteral("not a readable database");
    }
    int step;
    // An empty new file has no rows here and passes. Other tables and indexes are allowed; only
    // triggers and a wrongly shaped items or attributes table end the scan. Table names are
    // compared without case, as SQLite treats them.
    while ((step = schema.Step()) == SQLITE_ROW) {
        const QString type = schema.Text(0);
        const QString name = schema.Text(1);
        const QString sql = schema.Text(2);
        if (type == QLatin1String("trigger")) {
            return QStringLiteral("not a library of this program (it has the trigger %1)").arg(name);
        }
        if (type == QLatin1String("table") &&
            ((name.compare(QLatin1String("items"), Qt::CaseInsensitive) == 0 &&
              sql != Definition(kItemsTable)) ||
             (name.compare(QLatin1String("attributes"), Qt::CaseInsensitive) == 0 &&
              sql != Definition(kAttributesTable)))) {
            return QStringLiteral("not a library of this program (its table %1 has another shape)").arg(name);
        }
    }
    // Any step result other than a row or the end means the schema could not be read.
    return step == SQLITE_DONE ? QString() : QStringLiteral("not a readable database");
}

bool CLibrary::Exec(const char* sql) {
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

HRESULT CLibrary::Fail(const char* what) {
    // The SQLite message is kept in m_lastError and logged, and the E_FAIL return lets callers
    // write return Fail(...).
    m_lastError = QStringLiteral("%1: %2").arg(
        QString::fromLatin1(what), m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("closed"));
    qCWarning(lcMediaEngine).noquote() << "media library:" << m_lastError;
    return E_FAIL;
}

const LibraryEntry* CLibrary::Find(qint64 id) const {
    const auto it = m_entries.find(id);
    return it == m_entries.end() ? nullptr : &it->second;
}

qint64 CLibrary::FindByUrl(const QString& url) const {
    // If the "sourceurl" index is absent, for example because the library is closed, the answer is
    // 0.
    const auto index = m_attributeIndexes.constFind(QStringLiteral("sourceurl"));
    if (index == m_attributeIndexes.cend()) {
        return 0; // not open
    }
    const CLibrarySelection* found = index.value()->Find(FoldedKey(url));
    // urlkey is unique, so a selection found here holds at most one entry.
    return found ? found->At(0) : 0;
}

CLibraryIndex& CLibrary::AttributeIndex(const QString& name) {
    // An index is built once per name by scanning every entry, and is then kept current by
    // Reindex. Callers pass lower-case names.
    std::shared_ptr<CLibraryIndex>& index = m_attributeIndexes[name];
    if (!index) {
        index = std::make_shared<CLibraryIndex>(
            [name](const LibraryEntry& entry) { return FoldedKey(entry.attributes.value(name)); });
        for (const auto& [id, entry] : m_entries) {
            index->Update(nullptr, &entry);
        }
    }
    return *index;
}

void CLibrary::Reindex(const LibraryEntry* before, const LibraryEntry* after) {
    // Each index receives both states: a null before means the entry was added, and a null after
    // means it was removed.
    for (const std::shared_ptr<CLibraryIndex>& index : std::as_const(m_attributeIndexes)) {
        index->Update(before, after);
    }
    if (m_albumIndex) {
        m_albumIndex->Update(before, after);
    }
}

std::shared_ptr<const CLibrarySelection> CLibrary::ByAttribute(const QString& name, const QString& value) {
    const QString key = name.toLower();
    if (!m_db || key.isEmpty() || value.isEmpty()) {
        // A closed library or an empty name or value gets an empty selection tied to no index, so
        // callers always receive a non-null selection.
        return std::make_shared<CLibrarySelection>(std::weak_ptr<CLibraryIndex>(), QString());
    }
    return AttributeIndex(key).Watch(FoldedKey(value));
}

std::shared_ptr<const CLibrarySelection> CLibrary::ByAlbum(const QString& album) {
    if (!m_albumIndex || album.isEmpty()) {
        return std::make_shared<CLibrarySelection>(std::weak_ptr<CLibraryIndex>(), QString());
    }
    // Album keys are not case-folded, unlike attribute keys, so "Abbey" and "abbey" are different
    // albums here.
    return m_albumIndex->Watch(album);
}

void CLibrary::Release(std::shared_ptr<const CLibrarySelection> selection) {
    if (!selection) {
        return;
    }
    // The selection is handed back only while its index still lives; after Close the lock fails
    // and nothing is done.
    if (const std::shared_ptr<CLibraryIndex> index = selection->Index().lock()) {
        index->Release(std::move(selection));
    }
}

HRESULT CLibrary::Put(const QString& url, const QMap<QString, QString>& attributes, qint64* id) {
    if (!m_db) {
        return E_FAIL;
    }
    if (url.isEmpty()) {
        return E_INVALIDARG;
    }
    // The lookup runs before the transaction. A URL already present, in any case, updates that
    // item under its existing id.
    const qint64 existing = FindByUrl(url);
    Transaction transaction(m_db);
    if (!transaction.Open()) {
        return Fail("cannot begin a change");
    }
    qint64 rowId = existing;
    if (!existing) {
        Statement insert(Prepared("INSERT INTO items(url, urlkey) VALUES(?, ?)"));
        insert.Bind(1, url);
        insert.Bind(2, FoldedKey(url));
        if (!insert.Run()) {
            return Fail("cannot add an entry");
        }
        // A new item takes the rowid SQLite just assigned.
        rowId = sqlite3_last_insert_rowid(m_db);
    }
    // lowered collects what was written to the file, to be copied into memory only after the
    // commit. Attributes not named in this call are left as they are, so Put merges rather than
    // replaces.
    QMap<QString, QString> lowered;
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
        const QString name = it.key().toLower();
        // The URL lives in the items table, so a "sourceurl" attribute is ignored.
        if (name == QLatin1String("sourceurl")) {
            continue;
        }
        lowered.insert(name, it.value());
        Statement set(Prepared("INSERT OR REPLACE INTO attributes(item, name, value) VALUES(?, ?, ?)"));
        set.Bind(1, rowId);
        set.Bind(2, name);
        set.Bind(3, it.value());
        if (!set.Run()) {
            return Fail("cannot write an attribute");
        }
    }
    if (!transaction.Commit()) {
        return Fail("cannot commit a change");
    }
    LibraryEntry& entry = m_entries[rowId];
    // operator[] creates an empty entry for a new id. The copy of the old state is passed to
    // Reindex only when the item already existed.
    const LibraryEntry before = entry;
    entry.id = rowId;
    entry.url = url;
    for (auto it = lowered.begin(); it != lowered.end(); ++it) {
        entry.attributes.insert(it.key(), it.value());
    }
    entry.attributes.insert(QStringLiteral("sourceurl"), url);
    // For an existing item with album "A" changed to "B", the album index drops it from "A" and
    // adds it to "B".
    Reindex(existing ? &before : nullptr, &entry);
    if (id) {
        *id = rowId;
    }
    return S_OK;
}

HRESULT CLibrary::SetAttribute(qint64 id, const QString& name, const QString& value) {
    if (!m_db) {
        return E_FAIL;
    }
    auto it = m_entries.find(id);
    if (it == m_entries.end()) {
        return E_INVALIDARG;
    }
    const QString key = name.toLower();
    if (key.isEmpty() || key == QLatin1String("sourceurl")) {
        return E_INVALIDARG;
    }
    // A single statement outside any Transaction, which SQLite commits on its own.
    Statement set(Prepared("INSERT OR REPLACE INTO attributes(item, name, value) VALUES(?, ?, ?)"));
    set.Bind(1, id);
    set.Bind(2, key);
    set.Bind(3, value);
    if (!set.Run()) {
        return Fail("cannot write an attribute");
    }
    const LibraryEntry before = it->second;
    it->second.attributes.insert(key, value);
    // Memory and the indexes change only after the row was written.
    Reindex(&before, &it->second);
    return S_OK;
}

HRESULT CLibrary::Remove(qint64 id) {
    if (!m_db) {
        return E_FAIL;
    }
    const auto it = m_entries.find(id);
    if (it == m_entries.end()) {
        return E_INVALIDARG;
    }
    // Both deletes run in one transaction, so an item and its attributes go together or not at
    // all.
    Transaction transaction(m_db);
    if (!transaction.Open()) {
        return Fail("cannot begin a change");
    }
    Statement attributes(Prepared("DELETE FROM attributes WHERE item = ?"));
    attributes.Bind(1, id);
    if (!attributes.Run()) {
        return Fail("cannot remove an entry");
    }
    Statement item(Prepared("DELETE FROM items WHERE id = ?"));
    item.Bind(1, id);
    if (!item.Run()) {
        return Fail("cannot remove an entry");
    }
    if (!transaction.Commit()) {
        return Fail("cannot commit a change");
    }
    // The indexes are updated while the entry still exists, because they need its old values; only
    // then is it erased.
    Reindex(&it->second, nullptr);
    m_entries.erase(it);
    return S_OK;
}

#pragma once
// The user's last word on a disc's names, kept in the engine's library database (a table of its
// own), keyed by MusicBrainz disc id: the candidate the user chose and the album name the user
// typed. Kept for good: a later answer never replaces it. Thread: the one that opened it.

#include "mediaengine/core/lookup/DiscCandidate.h"

#include <QByteArray>
#include <QString>
#include <optional>

struct sqlite3;

struct DiscChoice {
    std::optional<DiscCandidate> candidate; // the candidate chosen; none when only the album was named
    QString album;                          // the album as the user named it; empty: the candidate's

    bool IsEmpty() const { return !candidate && album.isEmpty(); }
    bool operator==(const DiscChoice&) const = default;

    // The form kept in the database; FromJson refuses anything else.
    QByteArray ToJson() const;
    static std::optional<DiscChoice> FromJson(const QByteArray& json);
};

class CDiscChoiceStore {
public:
    CDiscChoiceStore() = default;
    ~CDiscChoiceStore();
    CDiscChoiceStore(const CDiscChoiceStore&) = delete;
    CDiscChoiceStore& operator=(const CDiscChoiceStore&) = delete;

    // False with a reason when the database cannot be opened or its table made. Never creates the
    // file: the library made it.
    bool Open(const QString& file, QString* error = nullptr);
    bool IsOpen() const { return m_db != nullptr; }

    // Nothing when the user never chose for the disc, or what was kept cannot be read.
    std::optional<DiscChoice> Find(const QString& discId) const;
    // An empty choice forgets the disc's; false when the database refused it.
    bool Store(const QString& discId, const DiscChoice& choice);

private:
    sqlite3* m_db = nullptr;
};

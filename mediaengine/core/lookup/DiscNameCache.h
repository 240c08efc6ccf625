#pragma once
// The lookup's answers kept in the engine's library database (a table of its own beside the
// library's), keyed by MusicBrainz disc id, with every candidate found: a disc seen before is named
// at once, offline. How sure an answer was decides how long it stands: an exact disc-id match for
// half a year, a TOC match, a CD stub or a CDDB entry for a day; after that it still names the
// disc but is "stale", to be asked again in the background. "Not found" is kept a day; a failure
// is not kept. Thread: the one that opened it.

#include "mediaengine/core/lookup/DiscCandidate.h"
#include "mediaengine/core/lookup/DiscNames.h"
#include "mediaengine/core/lookup/LookupResult.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

struct sqlite3;

class CDiscNameCache {
public:
    CDiscNameCache() = default;
    ~CDiscNameCache();
    CDiscNameCache(const CDiscNameCache&) = delete;
    CDiscNameCache& operator=(const CDiscNameCache&) = delete;

    // False with a reason when the database cannot be opened or its table made. A writer that
    // holds the file longer than `busyTimeoutMs` makes a call fail rather than wait.
    bool Open(const QString& file, QString* error = nullptr, int busyTimeoutMs = 2000);
    bool IsOpen() const { return m_db != nullptr; }

    struct Entry {
        bool found = false;
        DiscNames names;                 // when found
        QList<DiscCandidate> candidates; // when found: every one the lookup had, the one taken first
        bool stale = false;              // found, but to be asked again
    };
    // Nothing when the disc was never looked up, or "not found" is older than a day.
    std::optional<Entry> Find(const QString& discId,
                              const QDateTime& now = QDateTime::currentDateTimeUtc()) const;
    // Keeps a lookup's answer: names with their candidates, or "not found". A failed lookup is not
    // kept (false), nor is anything the database refused.
    bool Store(const QString& discId, const LookupResult& result,
               const QDateTime& now = QDateTime::currentDateTimeUtc());

    static constexpr qint64 kDaySeconds = 24 * 60 * 60;
    static constexpr qint64 kNotFoundSeconds = kDaySeconds;
    static constexpr qint64 kDiscIdSeconds = 183 * kDaySeconds;
    // How long a found answer stands before it is asked again.
    static qint64 KeepSeconds(DiscCandidate::Match match);

private:
    sqlite3* m_db = nullptr;
};

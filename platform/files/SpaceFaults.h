#pragma once
// A fault a test sets on the free-space query of a drive (GetDiskFreeSpace): the query hangs, as on
// a card whose file system no longer answers (a dead USB reader, a stale network mount), until the
// test releases it or the set goes. Without an installed set the query runs as usual.

#include <QChar>
#include <QSet>

#include <condition_variable>
#include <mutex>

class CSpaceFaults {
public:
    // Installs this set for the process until it is destroyed (the previous set comes back).
    CSpaceFaults();
    // Releases every query it holds and waits until none uses this set any more.
    ~CSpaceFaults();
    CSpaceFaults(const CSpaceFaults&) = delete;
    CSpaceFaults& operator=(const CSpaceFaults&) = delete;

    // Every query of the drive from now on hangs until Release().
    void Hang(QChar drive);
    void Release();
    // Queries that hang now.
    int Hanging() const;
    // Queries of the drive since installation.
    int Queries(QChar drive) const;

    // The query's side: one query of a drive, from its start to its answer.
    class CQuery {
    public:
        // Hangs here while the installed set says so.
        explicit CQuery(QChar drive);
        ~CQuery();
        CQuery(const CQuery&) = delete;
        CQuery& operator=(const CQuery&) = delete;

    private:
        CSpaceFaults* m_faults = nullptr;
    };

private:
    CSpaceFaults* m_previous = nullptr;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QSet<QChar> m_hung;
    QList<QChar> m_queries;
    int m_hanging = 0;
    int m_users = 0;
};

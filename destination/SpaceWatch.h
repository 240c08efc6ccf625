#pragma once
// The free space of the destination drives, asked off the window thread. On a card whose file
// system hangs (a dead USB reader, a stale network mount) the query does not return for as long,
// and the window must not wait with it: each query runs on a thread of its own, the window waits a
// moment for the answer and otherwise goes on with the drive's last known figures; a query left
// unanswered for a few seconds makes the drive count as not ready, as a card taken out does, until
// an answer comes. One query per drive at a time: a hung one is not asked again on top of itself.
//
// UI thread only; the query threads share only their own answer with it.

#include "platform/win/WinTypes.h"

#include <QChar>
#include <QHash>
#include <QString>

#include <memory>

class CSpaceWatch {
public:
    // What GetDiskFreeSpace gives.
    struct Space {
        DWORD sectorsPerCluster = 0;
        DWORD bytesPerSector = 0;
        DWORD freeClusters = 0;
        DWORD totalClusters = 0;
    };

    // Real time the window waits for an answer it has just asked for, once per query: a drive that
    // answers at all answers in a few milliseconds, and a hung one costs the window this once.
    static constexpr int kAnswerWaitMs = 250;
    // Ticks of the message layer a query may stay unanswered before its drive counts as not ready.
    static constexpr DWORD kNotReadyAfterMs = 4000;

    CSpaceWatch();
    // Waits a moment for queries still running; one that hangs is left to itself.
    ~CSpaceWatch();
    CSpaceWatch(const CSpaceWatch&) = delete;
    CSpaceWatch& operator=(const CSpaceWatch&) = delete;

    // As GetDiskFreeSpace of the root ("E:\"): true with the figures of the latest answer, false
    // when the drive does not answer (a failed query, or none for kNotReadyAfterMs).
    bool Query(const QString& root, Space* space);

private:
    struct Answer;
    struct Drive {
        bool known = false; // an answer came once
        bool ok = false;
        Space space;
        std::shared_ptr<Answer> pending; // the query running now
        DWORD askedAt = 0;
    };

    static std::shared_ptr<Answer> Ask(const QString& root);
    // Takes the pending query's answer when it has come (waiting up to waitMs of real time).
    static bool Take(Drive& drive, int waitMs);

    QHash<QChar, Drive> m_drives;
};

#include "destination/SpaceWatch.h"

#include "platform/files/VolumeCalls.h"
#include "platform/messages/MessageLoop.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace {
// What the end of the window waits, in all, for queries that still run.
constexpr int kEndWaitMs = 500;
} // namespace

struct CSpaceWatch::Answer {
    std::mutex mutex;
    std::condition_variable done;
    bool answered = false;
    bool ok = false;
    Space space;

    bool WaitFor(int ms) {
        std::unique_lock lock(mutex);
        return done.wait_for(lock, std::chrono::milliseconds(ms), [this] { return answered; });
    }
};

CSpaceWatch::CSpaceWatch() = default;

CSpaceWatch::~CSpaceWatch() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEndWaitMs);
    for (Drive& drive : m_drives) {
        if (drive.pending) {
            std::unique_lock lock(drive.pending->mutex);
            drive.pending->done.wait_until(lock, end, [&] { return drive.pending->answered; });
        }
    }
}

std::shared_ptr<CSpaceWatch::Answer> CSpaceWatch::Ask(const QString& root) {
    auto answer = std::make_shared<Answer>();
    try {
        // Detached: a query that never returns must not hold up the end of the program.
        std::thread([answer, root] {
            Space space;
            const bool ok = GetDiskFreeSpace(root, &space.sectorsPerCluster, &space.bytesPerSector,
                                             &space.freeClusters, &space.totalClusters) != FALSE;
            std::lock_guard lock(answer->mutex);
            answer->answered = true;
            answer->ok = ok;
            answer->space = space;
            answer->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        answer->answered = true; // no thread for it: the drive answers as not ready this time
    }
    return answer;
}

bool CSpaceWatch::Take(Drive& drive, int waitMs) {
    // Our own reference: letting go of the drive's may free the answer, and its mutex with it.
    const std::shared_ptr<Answer> answer = drive.pending;
    if (!answer || !answer->WaitFor(waitMs)) {
        return false;
    }
    {
        std::lock_guard lock(answer->mutex);
        drive.known = true;
        drive.ok = answer->ok;
        drive.space = answer->ok ? answer->space : Space();
    }
    drive.pending.reset();
    return true;
}

bool CSpaceWatch::Query(const QString& root, Space* space) {
    *space = Space();
    if (root.size() < 2 || root.at(1) != QLatin1Char(':')) {
        return false;
    }
    Drive& drive = m_drives[root.at(0).toUpper()];
    // An answer that came since the last look is only a fallback: the drive is asked afresh.
    Take(drive, 0);
    if (!drive.pending) {
        drive.pending = Ask(root);
        drive.askedAt = ::GetTickCount();
        Take(drive, kAnswerWaitMs);
    } else if (::GetTickCount() - drive.askedAt >= kNotReadyAfterMs) {
        return false; // asked long ago and still no answer: the drive is not ready
    }
    if (!drive.known || !drive.ok) {
        return false;
    }
    *space = drive.space;
    return true;
}

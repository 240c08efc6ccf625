/*
 * Keeps one Track record per slot, in rip order, and turns reports that arrive from any thread
 * into receiver calls in slot order. Progress, Finished, Failed and Stopped update a record under
 * m_mutex and then run Deliver. Deliver walks forward from m_front and makes each callback with
 * m_mutex released. m_end caps how far delivery may go: Stopped, Stop, a fatal failure and a
 * failed commit lower it, and Close sets both m_front and m_end to the track count before the
 * final call.
 */
#include "mediaengine/core/rip/RipReporter.h"

#include <algorithm>

CRipReporter::CRipReporter(const QList<int>& tracks, const QMap<int, QString>& targets,
                           RipCallbacks callbacks, std::function<void(int slot)> onFatal)
    : m_callbacks(std::move(callbacks)), m_onFatal(std::move(onFatal)), m_tracks(std::size_t(tracks.size())),
      m_end(std::size_t(tracks.size())) {
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        m_tracks[std::size_t(i)].number = tracks[i];
        m_tracks[std::size_t(i)].target = targets.value(tracks[i]);
    }
}

void CRipReporter::Progress(int slot, int percent) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Track& track = m_tracks[std::size_t(slot)];
        // Percent only rises and never reaches 100 here, so the 100 can wait for a successful
        // commit: with 40 stored, 30 and 40 are ignored and 55 is kept.
        if (track.state != State::Pending || percent >= 100 || percent <= track.percent) {
            return;
        }
        track.percent = percent;
    }
    Deliver();
}

void CRipReporter::Finished(int slot, Commit commit, qint64 bytes) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Track& track = m_tracks[std::size_t(slot)];
        track.state = State::Done;
        track.commit = std::move(commit);
        track.bytes = bytes;
    }
    Deliver();
}

void CRipReporter::Failed(int slot, const QString& reason, bool fatal) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Track& track = m_tracks[std::size_t(slot)];
        track.state = State::Failed;
        track.reason = reason;
        track.fatal = fatal;
    }
    Deliver();
}

void CRipReporter::Stopped(int slot) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // min keeps the earliest cut: Stopped(5) then Stopped(3) leaves m_end at 3, and a later
        // Stopped(7) does not raise it.
        m_end = std::min(m_end, std::size_t(slot));
    }
    Deliver();
}

// Cuts at m_front without delivering, so a track that finished but has not been handed on is never
// reported.
void CRipReporter::Stop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_end = std::min(m_end, m_front);
}

// Each pass takes one step for the front slot: its pending progress first, then its Done or Failed
// outcome, which advances m_front. A pending front slot holds back every later slot, even finished
// ones.
void CRipReporter::Deliver() {
    std::lock_guard<std::mutex> delivering(m_deliveryMutex);
    for (;;) {
        enum class Action { Progress, Done, Failed } action;
        int number = 0;
        int percent = 0;
        QString target;
        Commit commit;
        qint64 bytes = 0;
        QString reason;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_front >= m_end) {
                return;
            }
            Track& track = m_tracks[m_front];
            number = track.number;
            // A finished track that was never seen moving still shows its start first.
            const int latest = track.state == State::Done ? std::max(track.percent, 0) : track.percent;
            if (latest > track.delivered) {
                action = Action::Progress;
                // A first delivery is always 0: a track stored at 60 with nothing delivered yields
                // 0 on this pass and 60 on the next.
                percent = track.delivered < 0 ? 0 : latest;
                track.delivered = percent;
            } else if (track.state == State::Done) {
                action = Action::Done;
                target = track.target;
                commit = std::move(track.commit);
                bytes = track.bytes;
                ++m_front;
            } else if (track.state == State::Failed) {
                action = Action::Failed;
                reason = track.reason;
                ++m_front;
                if (track.fatal) {
                    m_end = m_front;
                }
            } else {
                return;
            }
        }
        switch (action) {
        case Action::Progress:
            if (m_callbacks.progress) {
                m_callbacks.progress(number, percent);
            }
            break;
        case Action::Done: {
            QString error;
            // The commit runs inside m_deliveryMutex, so files get their final names in disc
            // order. On failure m_front is already past this slot, so m_end = m_front stops every
            // later slot, and m_front - 1 is this slot's index.
            if (commit && !commit(&target, &error)) {
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_end = m_front;
                }
                if (m_onFatal) {
                    m_onFatal(int(m_front) - 1);
                }
                if (m_callbacks.trackFailed) {
                    m_callbacks.trackFailed(number, error);
                }
                break;
            }
            if (m_callbacks.progress) {
                m_callbacks.progress(number, 100);
            }
            if (m_callbacks.trackDone) {
                m_callbacks.trackDone(number, target, bytes);
            }
            break;
        }
        case Action::Failed:
            if (m_callbacks.trackFailed) {
                m_callbacks.trackFailed(number, reason);
            }
            break;
        }
    }
}

// Commits of every slot not delivered whole, including those past m_end, are moved out under the
// lock and destroyed after it is released. Taking m_deliveryMutex before finished waits out a
// delivery still running on another thread.
void CRipReporter::Close(bool stopped) {
    Deliver();
    std::vector<Commit> undelivered;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (std::size_t i = m_front; i < m_tracks.size(); ++i) {
            if (m_tracks[i].commit) {
                undelivered.push_back(std::move(m_tracks[i].commit));
            }
        }
        m_front = m_end = m_tracks.size();
    }
    undelivered.clear(); // their temporary files go
    std::lock_guard<std::mutex> delivering(m_deliveryMutex);
    if (m_callbacks.finished) {
        m_callbacks.finished(stopped);
    }
}

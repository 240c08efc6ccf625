#include "mediaengine/core/rip/RipJob.h"

#include "mediaengine/core/disc/DiscReader.h"
#include "mediaengine/core/rip/Id3TagRenderer.h"
#include "mediaengine/core/rip/ReadAheadQueue.h"
#include "mediaengine/core/rip/RipAheadCache.h"
#include "mediaengine/core/rip/RipFileNamer.h"
#include "mediaengine/core/rip/RipHold.h"
#include "mediaengine/core/rip/RipReporter.h"
#include "mediaengine/core/rip/TrackEncoder.h"
#include "mediaengine/core/rip/TrackFileWriter.h"

#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Sectors read and encoded at a time: a third of a second, so progress moves smoothly on short
// tracks and Stop is noticed at once.
constexpr int kChunkSectors = 25;
constexpr int kSectorBytes = 2352;
constexpr qint64 kDefaultReadAhead = 64LL * 1024 * 1024;
// A rip ahead reads little ahead of its one encoder, so a hold takes effect at once.
constexpr qint64 kAheadReadAhead = 8LL * 1024 * 1024;
// Cached audio is written in pieces of this size, each reported as progress.
constexpr qsizetype kTakePiece = 512 * 1024;

// The calling thread, and the threads it starts from now on, at the lowest CPU and disk priority:
// a rip ahead gives way to anything the user does. Best effort: a system that refuses keeps the
// normal priority.
void LowerThisThread() {
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    ::setpriority(PRIO_PROCESS, tid, 19);
#ifdef SYS_ioprio_set
    constexpr int kWhoProcess = 1; // IOPRIO_WHO_PROCESS: one thread, by its id
    constexpr int kClassIdle = 3;  // IOPRIO_CLASS_IDLE: only when nobody else reads or writes
    constexpr int kClassShift = 13;
    ::syscall(SYS_ioprio_set, kWhoProcess, static_cast<int>(tid), kClassIdle << kClassShift);
#endif
}

} // namespace

// What the worker threads share with the job. The reader thread keeps it alive, so a receiver may
// even destroy the job from within its last callback.
//
// One reader thread reads the tracks in disc order (a drive never seeks back and forth) into the
// read-ahead queue; encoder threads take whole tracks in order and encode them side by side; the
// reporter hands the results on in disc order.
struct RipState {
    RipRequest request;
    RipFaults faults;
    QMap<int, QString> targets;
    std::unique_ptr<CRipReporter> reporter;
    std::unique_ptr<CReadAheadQueue> queue;
    std::vector<DiscTrack> layouts; // per slot; number 0 when the disc has no such audio track
    std::vector<char> cached;       // per slot: taken from the cache, not read
    QString cacheDisc;              // the disc in the drive, as the cache knows discs
    QString encoding;               // the encoder's settings, as the cache knows them
    int sampleFirst = 0;            // where the disc's audio sample was read, and what it was
    int sampleCount = 0;
    QByteArray sample;

    std::atomic<bool> stopRequested{false};
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool running = false;
    std::atomic<int> nextSlot{0};

    void Run();
    void ReadTracks(CDiscReader& reader);
    void Encode();
    void EncodeTrack(int slot);
    void TakeCachedTrack(int slot);
    void FindCachedTracks();
    void WaitWhileHeld() const;
    QString AudioIdentityOf(CDiscReader& reader);
    bool SameDiscStillIn(CDiscReader& reader) const;
    void Fatal(int slot, const QString& reason);
    TrackTags TagsOf(int number) const;
};

struct CRipJob::Impl {
    std::shared_ptr<RipState> state = std::make_shared<RipState>();
    std::thread worker;
    bool started = false;
};

CRipJob::CRipJob(RipRequest request, RipCallbacks callbacks, RipFaults faults)
    : m_impl(std::make_unique<Impl>()) {
    RipState& state = *m_impl->state;
    // Each track once, in disc order, whatever the caller passed.
    std::sort(request.tracks.begin(), request.tracks.end());
    request.tracks.erase(std::unique(request.tracks.begin(), request.tracks.end()), request.tracks.end());
    if (request.ahead) {
        request.encoders = 1; // its files are named once the disc's audio is known (Run)
    } else {
        state.targets = CRipFileNamer(request.preferences, request.disc).TargetFiles(request.tracks);
    }
    state.request = std::move(request);
    state.faults = faults;
    state.encoding = CRipAheadCache::Encoding(state.request.preferences.bitrate);
    const int tracks = int(state.request.tracks.size());
    const qint64 budget = state.request.readAheadBytes > 0 ? state.request.readAheadBytes
                          : state.request.ahead            ? kAheadReadAhead
                                                           : kDefaultReadAhead;
    state.queue = std::make_unique<CReadAheadQueue>(tracks, budget);
    RipState* shared = &state;
    state.reporter =
        std::make_unique<CRipReporter>(state.request.tracks, state.targets, std::move(callbacks),
                                       [shared](int slot) { shared->queue->StopFrom(slot + 1); });
}

CRipJob::~CRipJob() {
    Stop();
    if (m_impl->worker.joinable()) {
        if (m_impl->worker.get_id() == std::this_thread::get_id()) {
            m_impl->worker.detach();
        } else {
            m_impl->worker.join();
        }
    }
}

void CRipJob::Start() {
    if (m_impl->started) {
        return; // a job rips once
    }
    m_impl->started = true;
    {
        std::lock_guard<std::mutex> lock(m_impl->state->mutex);
        m_impl->state->running = true;
    }
    m_impl->worker = std::thread([state = m_impl->state] { state->Run(); });
}

void CRipJob::Stop() {
    RipState& state = *m_impl->state;
    state.stopRequested = true;
    state.reporter->Stop();
    state.queue->StopFrom(0);
}

bool CRipJob::IsRunning() const {
    std::lock_guard<std::mutex> lock(m_impl->state->mutex);
    return m_impl->state->running;
}

bool CRipJob::Wait(int timeoutMs) const {
    RipState& state = *m_impl->state;
    std::unique_lock<std::mutex> lock(state.mutex);
    if (timeoutMs < 0) {
        state.changed.wait(lock, [&] { return !state.running; });
        return true;
    }
    return state.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !state.running; });
}

QString CRipJob::TargetFileOf(int track) const {
    return m_impl->state->targets.value(track);
}

void RipState::Run() {
    if (request.ahead) {
        LowerThisThread(); // the reader; the encoder started below inherits it
    }
    QString error;
    std::unique_ptr<CDiscReader> reader = CDiscReader::Open(request.source, &error);
    QString refusal;
    if (!reader) {
        refusal = QStringLiteral("the disc cannot be read: %1").arg(error);
    } else if (!request.disc.toc.isEmpty() && request.disc.toc != reader->Info().toc) {
        refusal = QStringLiteral("the disc in the drive is not the one to rip");
    } else if (request.ahead &&
               (!request.cache ||
                CRipAheadCache::DiscIdentity(request.source, reader->Info()) != request.aheadDisc)) {
        refusal = QStringLiteral("the disc in the drive is not the one to rip ahead");
    }
    if (refusal.isEmpty() && request.joinAhead) {
        request.joinAhead(stopRequested);
    }
    if (refusal.isEmpty() && request.cache) {
        cacheDisc = AudioIdentityOf(*reader);
        if (request.ahead && cacheDisc.isEmpty()) {
            refusal = QStringLiteral("the disc's audio cannot be read");
        }
        for (int track : std::as_const(request.tracks)) {
            if (request.ahead && !cacheDisc.isEmpty()) {
                targets.insert(track, request.cache->FileFor(cacheDisc, encoding, track));
            }
        }
    }
    if (!refusal.isEmpty()) {
        if (!request.tracks.isEmpty()) {
            reporter->Failed(0, refusal, true);
        }
    } else {
        for (int number : std::as_const(request.tracks)) {
            DiscTrack layout;
            layout.number = 0;
            for (const DiscTrack& track : reader->Info().tracks) {
                if (track.number == number && track.audio) {
                    layout = track;
                }
            }
            layouts.push_back(layout);
        }
        FindCachedTracks();
        int encoders = request.encoders > 0 ? request.encoders : int(std::thread::hardware_concurrency());
        encoders = std::clamp(encoders, 1, std::max(1, int(request.tracks.size())));
        std::vector<std::thread> threads;
        threads.reserve(std::size_t(encoders));
        for (int i = 0; i < encoders; ++i) {
            threads.emplace_back([this] { Encode(); });
        }
        ReadTracks(*reader);
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    reader.reset();
    reporter->Close(stopRequested);
    {
        std::lock_guard<std::mutex> lock(mutex);
        running = false;
    }
    changed.notify_all();
}

QString RipState::AudioIdentityOf(CDiscReader& reader) {
    if (faults.unreadableDisc || !CRipAheadCache::SampleRange(reader.Info(), &sampleFirst, &sampleCount) ||
        (faults.unreadableSector >= sampleFirst && faults.unreadableSector < sampleFirst + sampleCount) ||
        !reader.ReadSectors(sampleFirst, sampleCount, &sample)) {
        return QString();
    }
    return CRipAheadCache::AudioIdentity(CRipAheadCache::DiscIdentity(request.source, reader.Info()), sample);
}

bool RipState::SameDiscStillIn(CDiscReader& reader) const {
    QByteArray again;
    return reader.ReadSectors(sampleFirst, sampleCount, &again) && again == sample;
}

void RipState::FindCachedTracks() {
    cached.assign(layouts.size(), 0);
    // A test's read faults are about reading: with one asked for, the user's rip reads everything.
    if (!request.cache || cacheDisc.isEmpty() ||
        (!request.ahead && (faults.unreadableDisc || faults.unreadableSector >= 0))) {
        return;
    }
    if (request.ahead) {
        // Made on an earlier visit of the disc: not made again.
        for (std::size_t slot = 0; slot < layouts.size(); ++slot) {
            cached[slot] = request.cache->Has(cacheDisc, encoding, layouts[slot].number) ? 1 : 0;
        }
        return;
    }
    for (std::size_t slot = 0; slot < layouts.size(); ++slot) {
        const int number = layouts[slot].number;
        if (number != 0 && number != faults.stallAtTrack && number != faults.zeroSizeTrack &&
            request.cache->Read(cacheDisc, encoding, number)) {
            cached[slot] = 1;
        }
    }
}

void RipState::WaitWhileHeld() const {
    if (request.hold) {
        request.hold->WaitWhileHeld(stopRequested);
    }
}

void RipState::ReadTracks(CDiscReader& reader) {
    for (int slot = 0; slot < int(layouts.size()); ++slot) {
        if (queue->IsStopped(slot)) {
            return;
        }
        const DiscTrack& layout = layouts[std::size_t(slot)];
        QString failure;
        if (cached[std::size_t(slot)] != 0) {
            queue->EndTrack(slot); // nothing to read
            continue;
        }
        for (int done = 0; done < layout.sectorCount && layout.number != 0;) {
            WaitWhileHeld();
            const int first = layout.firstSector + done;
            const int count = qMin(kChunkSectors, layout.sectorCount - done);
            const bool damaged = faults.unreadableSector >= first && faults.unreadableSector < first + count;
            QByteArray pcm;
            if (faults.unreadableDisc) {
                failure = QStringLiteral("sector %1 cannot be read").arg(first);
                break;
            }
            if (damaged || !reader.ReadSectors(first, count, &pcm)) {
                failure = damaged ? QStringLiteral("sector %1 cannot be read").arg(faults.unreadableSector)
                                  : reader.LastReadError();
                if (failure.isEmpty()) {
                    failure = QStringLiteral("the disc cannot be read");
                }
                break; // the next track may still read
            }
            if (!queue->Push(slot, std::move(pcm))) {
                return;
            }
            done += count;
        }
        // A drive's disc can be swapped between two reads: what a rip ahead keeps must be the disc
        // it named, so the sample is read again before the track counts.
        if (request.ahead && failure.isEmpty() && !SameDiscStillIn(reader)) {
            queue->EndTrack(slot, QStringLiteral("the disc in the drive changed"));
            queue->StopFrom(slot + 1);
            return;
        }
        queue->EndTrack(slot, failure);
    }
}

void RipState::Encode() {
    for (;;) {
        const int slot = nextSlot++;
        if (slot >= int(layouts.size())) {
            return;
        }
        if (queue->IsStopped(slot)) {
            reporter->Stopped(slot);
            return;
        }
        EncodeTrack(slot);
    }
}

void RipState::Fatal(int slot, const QString& reason) {
    queue->Drop(slot);
    queue->StopFrom(slot + 1);
    reporter->Failed(slot, reason, true);
}

TrackTags RipState::TagsOf(int number) const {
    TrackTags tags;
    tags.album = request.disc.album;
    tags.albumArtist = request.disc.artist;
    tags.artist = request.disc.artist;
    tags.trackNumber = number;
    tags.toc = request.disc.toc;
    for (const DiscTrack& track : request.disc.tracks) {
        if (track.number == number) {
            tags.title = track.title;
            if (!track.artist.isEmpty()) {
                tags.artist = track.artist;
            }
        }
    }
    return tags;
}

void RipState::EncodeTrack(int slot) {
    const int number = request.tracks[slot];
    const DiscTrack& layout = layouts[std::size_t(slot)];
    if (layout.number == 0) {
        queue->Drop(slot);
        reporter->Failed(slot, QStringLiteral("track %1 is not an audio track of this disc").arg(number),
                         false);
        return;
    }
    const QString target = targets.value(number);
    QString reason;
    if (target.isEmpty() || (request.preferences.recordFolder.isEmpty() && !request.ahead)) {
        Fatal(slot, QStringLiteral("no rip folder is set"));
        return;
    }
    if (!CTrackFileWriter::MakeFolders(QFileInfo(target).absolutePath(), &reason)) {
        Fatal(slot, reason);
        return;
    }
    reporter->Progress(slot, 0);

    if (number == faults.zeroSizeTrack) {
        queue->Drop(slot);
        auto empty = std::make_shared<CTrackFileWriter>();
        if (!empty->Open(target, &reason)) {
            Fatal(slot, reason);
            return;
        }
        reporter->Finished(
            slot,
            [empty](QString* path, QString* error) {
                const bool done = empty->Commit(error);
                *path = empty->FinalPath();
                return done;
            },
            0);
        return;
    }

    if (cached[std::size_t(slot)] != 0 && request.ahead) {
        queue->Drop(slot);
        reporter->Failed(slot, QString(), false); // no failure: it is there already
        return;
    }
    if (cached[std::size_t(slot)] != 0) {
        TakeCachedTrack(slot);
        return;
    }

    auto encoder = std::make_shared<CTrackEncoder>();
    if (!(request.ahead ? encoder->BeginUntagged(target, request.preferences.bitrate, &reason)
                        : encoder->Begin(target, TagsOf(number), request.preferences.bitrate, &reason))) {
        Fatal(slot, reason);
        return;
    }
    const qint64 total = qint64(layout.sectorCount) * kSectorBytes;
    qint64 done = 0;
    int reported = 0;
    for (;;) {
        QByteArray pcm;
        QString error;
        const CReadAheadQueue::Take take = queue->Pop(slot, &pcm, &error);
        if (take == CReadAheadQueue::Take::End) {
            break;
        }
        if (take == CReadAheadQueue::Take::Failed) {
            encoder->Abort();
            reporter->Failed(slot, error, false);
            return;
        }
        if (take == CReadAheadQueue::Take::Stopped) {
            encoder->Abort();
            queue->Drop(slot);
            reporter->Stopped(slot);
            return;
        }
        WaitWhileHeld();
        if (!encoder->Feed(pcm, &reason)) {
            Fatal(slot, reason);
            return;
        }
        done += pcm.size();
        const int percent = static_cast<int>(done * 100 / total);
        if (percent < 100 && percent != reported) {
            reported = percent;
            reporter->Progress(slot, percent);
        }
        if (number == faults.stallAtTrack) {
            queue->WaitUntilStopped(slot);
            encoder->Abort();
            queue->Drop(slot);
            reporter->Stopped(slot);
            return;
        }
    }
    qint64 bytes = 0;
    if (!encoder->Finish(&bytes, &reason)) {
        Fatal(slot, reason);
        return;
    }
    if (request.ahead) {
        // Into the cache's index at once, in the order it finishes: the reporter only keeps order.
        if (!encoder->Commit(&reason) ||
            !request.cache->Admit(cacheDisc, encoding, number, encoder->FinalPath())) {
            encoder->Abort();
            Fatal(slot, reason.isEmpty() ? QStringLiteral("no room to keep track %1").arg(number) : reason);
            return;
        }
        reporter->Finished(
            slot, [](QString*, QString*) { return true; }, bytes);
        return;
    }
    reporter->Finished(
        slot,
        [encoder](QString* path, QString* error) {
            const bool done = encoder->Commit(error);
            *path = encoder->FinalPath();
            return done;
        },
        bytes);
}

void RipState::TakeCachedTrack(int slot) {
    const int number = request.tracks[slot];
    queue->Drop(slot);
    const std::optional<QByteArray> audio = request.cache->Read(cacheDisc, encoding, number);
    if (!audio) {
        // Changed since the rip began: rare enough to fail the track rather than read it late.
        reporter->Failed(slot, QStringLiteral("the audio of track %1 ripped ahead changed").arg(number),
                         false);
        return;
    }
    QString reason;
    auto writer = std::make_shared<CTrackFileWriter>();
    // The file a rip from the disc makes: this rip's tag, then the audio.
    if (!writer->Open(targets.value(number), &reason) ||
        !writer->Write(CId3TagRenderer::Render(TagsOf(number)), &reason)) {
        Fatal(slot, reason);
        return;
    }
    for (qsizetype done = 0; done < audio->size();) {
        if (stopRequested) {
            writer->Discard();
            reporter->Stopped(slot);
            return;
        }
        const qsizetype piece = qMin(kTakePiece, audio->size() - done);
        if (!writer->Write(audio->mid(done, piece), &reason)) {
            Fatal(slot, reason);
            return;
        }
        done += piece;
        if (done < audio->size()) {
            reporter->Progress(slot, static_cast<int>(done * 100 / audio->size()));
        }
    }
    if (!writer->Flush(&reason)) {
        Fatal(slot, reason);
        return;
    }
    reporter->Finished(
        slot,
        [writer](QString* path, QString* error) {
            const bool done = writer->Commit(error);
            *path = writer->FinalPath();
            return done;
        },
        writer->Size());
}

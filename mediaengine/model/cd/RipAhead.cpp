#include "mediaengine/model/cd/RipAhead.h"

#include "mediaengine/Logging.h"
#include "mediaengine/core/config/RipPreferenceReader.h"
#include "mediaengine/core/rip/RipAheadCache.h"
#include "mediaengine/core/rip/RipHold.h"
#include "mediaengine/model/cd/CdDisc.h"
#include "mediaengine/model/library/EngineLibrary.h"
#include "mediaengine/model/library/Library.h"
#include "platform/messages/MessageLoop.h"

#include <QDebug>

namespace {

// How long the user's rip waits for a stopped rip ahead to let go of the disc.
constexpr int kJoinWaitMs = 2000;

QString IdentityOf(const CCdDisc& disc) {
    return CRipAheadCache::DiscIdentity(disc.Source(), disc.Info());
}

} // namespace

CRipAhead::CRipAhead(EngineContext context, MediaEngineBackends backends,
                     std::shared_ptr<CEngineLibrary> library, QString folder, Settings settings)
    : m_context(std::move(context)), m_backends(std::move(backends)), m_library(std::move(library)),
      m_folder(std::move(folder)), m_settings(settings) {}

CRipAhead::~CRipAhead() {
    Shutdown();
}

void CRipAhead::Start() {
    if (m_cache || m_folder.isEmpty()) {
        return;
    }
    // Swept even when ripping ahead is off now: a killed run may have had it on.
    auto cache = std::make_shared<CRipAheadCache>(m_folder, m_settings.limitBytes);
    if (!m_settings.enabled) {
        return;
    }
    if (!cache->IsOpen()) {
        qCWarning(lcMediaEngine).noquote() << "media engine: no rip ahead: cannot use" << m_folder;
        return;
    }
    m_cache = std::move(cache);
}

void CRipAhead::Shutdown() {
    m_waiting.clear();
    if (m_run) {
        m_run->rip->Stop();
        m_run.reset(); // joins
    }
    if (m_cache) {
        m_cache->Clear();
        m_cache.reset(); // a rip that still holds it deletes the rest when it lets go
    }
}

void CRipAhead::DiscArrived(const std::shared_ptr<CCdDisc>& disc) {
    if (!m_cache || !disc || !disc->HasDisc()) {
        return;
    }
    const QString identity = IdentityOf(*disc);
    m_present.insert(disc->Letter(), identity);
    m_gone.remove(identity); // back before it was forgotten: its files serve again
    m_waiting.append(disc);
    StartNext();
}

void CRipAhead::DiscGone(QChar letter) {
    const QString identity = m_present.take(letter);
    if (!identity.isEmpty() && m_context.loop) {
        m_gone.insert(identity, m_context.loop->GetTickCount());
    } else if (!identity.isEmpty() && m_cache) {
        m_cache->Forget(identity);
    }
    m_waiting.removeIf([letter](const std::weak_ptr<CCdDisc>& waiting) {
        const auto disc = waiting.lock();
        return !disc || disc->Letter() == letter;
    });
    if (m_run && m_run->disc->Letter() == letter) {
        m_run->rip->Stop(); // the track it was at is discarded; the others stay
    }
}

void CRipAhead::Tick() {
    if (!m_cache || !m_context.loop) {
        return;
    }
    const DWORD now = m_context.loop->GetTickCount();
    for (auto it = m_gone.begin(); it != m_gone.end();) {
        if (now - it.value() >= m_settings.forgetAfterMs) {
            bool back = false;
            for (const QString& present : std::as_const(m_present)) {
                back = back || present == it.key();
            }
            if (!back) {
                m_cache->Forget(it.key());
            }
            it = m_gone.erase(it);
        } else {
            ++it;
        }
    }
    if (m_holdAfterRip) {
        const std::shared_ptr<CLibrary> library = m_library ? m_library->Library() : nullptr;
        bool inLibrary = false;
        for (qint64 id : std::as_const(m_userEntries)) {
            inLibrary = inLibrary || (library && library->Find(id) != nullptr);
        }
        if (!inLibrary || now - m_userRipEnded >= m_settings.holdAtMostMs) {
            m_holdAfterRip = false;
            m_userEntries.clear();
            SetHold(Holding());
        }
    }
}

void CRipAhead::UserRipStarting(const std::shared_ptr<CCdDisc>& disc, RipRequest* request) {
    m_userRip = true;
    if (!m_cache || !disc) {
        return;
    }
    request->cache = m_cache;
    const QString identity = IdentityOf(*disc);
    // The user's rip reads what is missing itself.
    m_waiting.removeIf([&identity](const std::weak_ptr<CCdDisc>& waiting) {
        const auto other = waiting.lock();
        return !other || IdentityOf(*other) == identity;
    });
    if (m_run && m_run->identity == identity) {
        // Its finished tracks are taken; the one it is at is the user's rip's to read, at the
        // user's priority: a rip ahead at the lowest priority may crawl on a busy machine, and the
        // window counts a rip that shows no progress for half a minute as stalled.
        m_run->joined = true;
        m_run->rip->Stop();
        const std::shared_ptr<IRipRun> rip = m_run->rip;
        request->joinAhead = [rip](const std::atomic<bool>& stop) {
            // The disc is read by one rip at a time, but never waited for long.
            for (int waited = 0; waited < kJoinWaitMs && !stop && !rip->Wait(50); waited += 50) {
            }
        };
    }
    SetHold(true);
}

void CRipAhead::UserRipEnded(const QList<qint64>& entries) {
    m_userRip = false;
    m_userEntries = entries;
    m_holdAfterRip = !entries.isEmpty();
    m_userRipEnded = m_context.loop ? m_context.loop->GetTickCount() : 0;
    SetHold(Holding());
    StartNext();
}

void CRipAhead::SetHold(bool held) {
    if (m_run && !m_run->joined) {
        m_run->hold->Set(held);
    }
}

void CRipAhead::StartNext() {
    while (!m_run && !m_waiting.isEmpty()) {
        const std::shared_ptr<CCdDisc> disc = m_waiting.takeFirst().lock();
        if (disc && StartRun(disc)) {
            return;
        }
    }
}

bool CRipAhead::StartRun(const std::shared_ptr<CCdDisc>& disc) {
    if (!m_cache || !m_backends.makeRip || !m_context.loop || !m_settings.enabled) {
        return false;
    }
    RipPreferences preferences;
    // Only as the player would rip it now: MP3, at the rate in force.
    if (FAILED(CRipPreferenceReader::Read(&preferences, false)) || !preferences.mp3) {
        return false;
    }
    auto run = std::make_unique<Run>();
    run->disc = disc;
    run->identity = IdentityOf(*disc);
    run->hold = std::make_shared<CRipHold>();
    run->hold->Set(Holding());
    RipRequest request;
    request.source = disc->Source();
    request.disc = disc->Info();
    // Tracks there from an earlier visit of the disc are passed over.
    for (int position = 0; position < disc->TrackCount(); ++position) {
        request.tracks.append(disc->Track(position).discNumber);
    }
    request.preferences = preferences;
    request.ahead = true;
    request.aheadDisc = run->identity;
    request.cache = m_cache;
    request.hold = run->hold;

    // The callbacks come on the rip's threads: the end goes to the UI thread.
    const std::weak_ptr<CRipAhead> self = weak_from_this();
    IMessageLoop* loop = m_context.loop;
    run->serial = ++m_serial;
    const unsigned serial = run->serial;
    RipCallbacks callbacks;
    callbacks.progress = [](int, int) {};
    callbacks.trackDone = [](int, const QString&, qint64) {}; // the rip put it into the cache
    callbacks.trackFailed = [](int track, const QString& reason) {
        if (reason.isEmpty()) {
            return; // passed over
        }
        qCInfo(lcMediaEngine).noquote()
            << "media engine: track" << track << "was not ripped ahead:" << reason;
    };
    callbacks.finished = [self, loop, serial](bool) {
        loop->RunOnUiThread([self, serial] {
            if (const auto alive = self.lock()) {
                alive->RunEnded(serial);
            }
        });
    };
    // A test's faults of reading apply to this reader too.
    const MediaEngineFaults& faults = m_context.faults->Get();
    RipFaults ripFaults;
    ripFaults.unreadableSector = faults.unreadableSector;
    ripFaults.unreadableDisc = faults.unreadableDisc;
    std::unique_ptr<IRipRun> rip = m_backends.makeRip(request, callbacks, ripFaults);
    if (!rip) {
        return false;
    }
    run->rip = std::move(rip);
    run->rip->Start();
    m_run = std::move(run);
    return true;
}

void CRipAhead::RunEnded(unsigned serial) {
    if (!m_run || m_run->serial != serial) {
        return;
    }
    m_run.reset(); // its threads have made their last call: the join is quick
    StartNext();
}

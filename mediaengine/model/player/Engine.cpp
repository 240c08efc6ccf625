/*
 * Builds the engine's services, all sharing one context that holds the message loop, the fault
 * settings and the event queue: the library, the devices, the rip sessions, the rip-ahead cache,
 * the CD drives and the disc namer. Start wires them to one another through callbacks, opens the
 * library database, starts each service and sets up a hidden child window whose timer runs the
 * media poll. Each timer tick goes to WindowProc, which runs CheckMedia, the library's pending
 * deletions and the rip-ahead tick. Shutdown undoes Start, and the destructor calls it.
 */
#include "mediaengine/model/player/Engine.h"

#include "mediaengine/core/ComHelpers.h"
#include "mediaengine/core/RunLater.h"
#include "mediaengine/model/cd/CdDrives.h"
#include "mediaengine/model/cd/DiscNamer.h"
#include "mediaengine/model/cd/RipAhead.h"
#include "mediaengine/model/cd/RipSessions.h"
#include "mediaengine/model/devices/Devices.h"
#include "mediaengine/model/library/EngineLibrary.h"
#include "mediaengine/model/library/Library.h"
#include "mediaengine/model/library/LibraryMedia.h"
#include "platform/Platform.h"
#include "platform/messages/MessageLoop.h"
#include "platform/windows/WindowTable.h"

#include <QDir>

namespace {
constexpr UINT_PTR kPollTimer = 1;
} // namespace

// Every service gets the same m_context, so a fault set through SetFaults and the event target set
// through SetEvents reach all of them at once.
CEngine::CEngine(MediaEngineConfig config) : m_config(std::move(config)) {
    m_context.loop = CPlatform::Current().loop;
    m_context.faults = std::make_shared<CEngineFaults>(m_config.faults);
    m_context.events = std::make_shared<CEngineEventQueue>(m_context.loop);
    // An empty engineDir falls back to DefaultMediaEngineDir; devices.ini and the ripahead folder
    // both live there. The directory is only created later, by Start.
    const QString dir = m_config.engineDir.isEmpty() ? DefaultMediaEngineDir() : m_config.engineDir;
    m_library = std::make_shared<CEngineLibrary>(m_context);
    m_devices = std::make_shared<CDevices>(m_context, QDir(dir).filePath(QStringLiteral("devices.ini")));
    m_rips = std::make_shared<CRipSessions>(m_context, m_config.backends, m_library);
    CRipAhead::Settings ahead;
    // Ripping ahead is on only when both the config and the environment allow it.
    ahead.enabled = m_config.ripAhead && RipAheadAllowedByEnvironment();
    ahead.limitBytes = m_config.ripAheadLimitBytes;
    m_ripAhead = std::make_shared<CRipAhead>(m_context, m_config.backends, m_library,
                                             QDir(dir).filePath(QStringLiteral("ripahead")), ahead);
    // The rip sessions hold the rip-ahead cache; this link is why Shutdown stops the rips before
    // the cache.
    m_rips->SetRipAhead(m_ripAhead);
    m_drives = std::make_shared<CCdDrives>(m_context, m_config.backends.readDisc);
    // Lookup settings from the config win; without them they are read from the environment.
    m_namer =
        std::make_shared<CDiscNamer>(m_context, m_config.lookup.value_or(LookupSettings::FromEnvironment()));
}

CEngine::~CEngine() {
    Shutdown();
}

// For example, version "12.0.7601" gives the section "12" and so 12. An empty or non-numeric first
// section makes toInt fail, which gives -1.
int CEngine::MajorVersion() const {
    bool ok = false;
    const int major = m_config.version.section(QLatin1Char('.'), 0, 0).toInt(&ok);
    return ok ? major : -1;
}

void CEngine::Start() {
    if (m_started) {
        return;
    }
    m_started = true;
    // The services know nothing of one another: what one must tell another goes through here.
    const std::weak_ptr<CRipSessions> rips = m_rips;
    const std::weak_ptr<CRipAhead> ripAhead = m_ripAhead;
    const std::weak_ptr<CEngine> engine = weak_from_this();
    IMessageLoop* loop = m_context.loop;
    m_drives->SetCallbacks(
        [rips, ripAhead](QChar letter) {
            if (const auto alive = rips.lock()) {
                alive->DiscGone(letter);
            }
            if (const auto alive = ripAhead.lock()) {
                alive->DiscGone(letter);
            }
        },
        [engine, loop] { RunLater(loop, engine, [](CEngine& self) { self.CheckMedia(); }); });
    const QString dir = m_config.engineDir.isEmpty() ? DefaultMediaEngineDir() : m_config.engineDir;
    // The directory must exist before the database file inside it is opened.
    QDir().mkpath(dir);
    m_library->Open(QDir(dir).filePath(QStringLiteral("library.db")));
    // The namer keeps its cache in the same library.db, and only when the library actually opened.
    if (m_library->Library()) {
        m_namer->OpenCache(QDir(dir).filePath(QStringLiteral("library.db")));
    }
    const std::weak_ptr<CCdDrives> drives = m_drives;
    const std::weak_ptr<CDiscNamer> namer = m_namer;
    m_namer->SetRenamed([drives](const std::shared_ptr<CCdDisc>& disc) {
        if (const auto alive = drives.lock()) {
            alive->DiscRenamed(disc);
        }
    });
    m_namer->SetAnswerHook(m_config.answerHook);
    m_drives->SetNamer(m_namer);
    m_drives->SetDiscArrived([namer, ripAhead](const std::shared_ptr<CCdDisc>& disc) {
        if (const auto alive = namer.lock()) {
            alive->DiscArrived(disc);
        }
        if (const auto alive = ripAhead.lock()) {
            alive->DiscArrived(disc);
        }
    });
    // Leftover files are swept before any service starts, so a new rip never meets them.
    m_rips->SweepAbandonedFiles();
    m_ripAhead->Start();
    m_devices->Start();
    m_drives->Start();

    CWindowTable* windows = CPlatform::Current().windows;
    // Without a window table or a loop there is no timer, and media changes are looked for only
    // when CheckMedia is called directly.
    if (windows && m_context.loop) {
        CWindowTable::Window window;
        window.className = QStringLiteral("OllivaneMediaEngine");
        window.child = true; // never among the top-level windows the program enumerates
        // The engine is its own window procedure, so the poll timer's ticks arrive at WindowProc.
        window.proc = this;
        m_pollWindow = windows->Create(window);
        m_context.loop->SetTimer(m_pollWindow, kPollTimer, kMediaPollMs);
    }
}

void CEngine::Shutdown() {
    // The event target is dropped first and m_stopped set, so nothing is told to the player, and
    // no tick or CheckMedia does work, while the services come down.
    m_context.events->SetTarget(nullptr);
    m_stopped = true;
    m_namer->Shutdown();
    // The drives' callbacks are cleared before the drives shut down, so a late disc event cannot
    // reach the namer, the rips or the engine.
    m_drives->SetDiscArrived({});
    m_drives->SetCallbacks({}, {});
    m_drives->Shutdown();
    m_rips->Shutdown();
    m_ripAhead->Shutdown(); // after the rip that may wait for it; deletes the cache
    m_devices->Shutdown();
    if (m_pollWindow) {
        if (m_context.loop) {
            // The timer is killed before its window is destroyed.
            m_context.loop->KillTimer(m_pollWindow, kPollTimer);
        }
        if (CWindowTable* windows = CPlatform::Current().windows) {
            windows->Destroy(m_pollWindow);
        }
        m_pollWindow = nullptr;
    }
    // The library closes last, after every service that may still write to it.
    m_library->Shutdown();
}

LRESULT CEngine::WindowProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_TIMER && wParam == kPollTimer) {
        // The loop may deliver a last tick while the engine is being let go.
        const auto self = weak_from_this().lock();
        if (self && !m_stopped) {
            CheckMedia();
            m_library->RunDeletions();
            m_ripAhead->Tick();
        }
    }
    return 0;
}

void CEngine::CheckMedia() {
    if (m_stopped) {
        return;
    }
    // Re-entry only records the request. For example, CheckMedia delivers an event, a sink runs a
    // nested loop, a tick calls CheckMedia, which sets m_checkAgain and returns, and the outer
    // do-while then takes one more look.
    if (m_checking) {
        m_checkAgain = true;
        return;
    }
    m_checking = true;
    do {
        m_checkAgain = false;
        // Every change is taken in before any is told, so whoever hears one finds the machine as it
        // now is; the telling may run a nested loop that asks for another look.
        m_drives->Check();
        m_devices->Check();
        m_context.events->Deliver();
    } while (m_checkAgain && !m_stopped);
    m_checking = false;
}

HRESULT CEngine::RaiseDeviceSyncError(const QString& deviceId, const QString& mediaUrl) {
    ComPtr<IDispatch> media;
    const std::shared_ptr<CLibrary> library = m_library->Library();
    // An id of 0 (no library, an empty URL, or a URL not in the library) leaves media null, and
    // the sync error is raised without a media item.
    if (const qint64 id = library && !mediaUrl.isEmpty() ? library->FindByUrl(mediaUrl) : 0) {
        media = MakeComObject<CLibraryMedia>(m_context.faults, library, id).Get();
    }
    return m_devices->RaiseSyncError(deviceId, media.Get());
}

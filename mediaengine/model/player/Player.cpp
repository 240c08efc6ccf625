/*
 * Implements the COM player object that a container creates and that the program calls. Initialise
 * must run first: it makes the engine, registers this object as the engine's event target and
 * starts it, and most methods dereference m_engine. Each method checks the fault settings, then
 * asks an engine service and wraps the answer in a newly made COM object. Events come back from
 * the engine through the Fire methods, which tell both the IWMPEvents2 sinks and the _WMPOCXEvents
 * dispatch sinks. FinalRelease shuts the engine down and lets go of the sinks and the site.
 */
#include "mediaengine/model/player/Player.h"

#include "mediaengine/Logging.h"
#include "mediaengine/core/ComHelpers.h"
#include "mediaengine/model/cd/CdDrives.h"
#include "mediaengine/model/cd/CdPlaylist.h"
#include "mediaengine/model/cd/CdromCollection.h"
#include "mediaengine/model/cd/RipAhead.h"
#include "mediaengine/model/cd/RipSessions.h"
#include "mediaengine/model/devices/Devices.h"
#include "mediaengine/model/library/EngineLibrary.h"
#include "mediaengine/model/library/FileMedia.h"
#include "mediaengine/model/library/FileTags.h"
#include "mediaengine/model/library/MediaCollection.h"
#include "mediaengine/model/library/PlaylistCollection.h"
#include "mediaengine/model/player/Engine.h"
#include "platform/com/ServiceProvider.h"
#include "platform/files/Volumes.h"

#include <QDebug>
#include <QRegularExpression>

// The config is kept so that Initialise can hand a copy to the engine and get_versionInfo can read
// the version from it.
CPlayer::CPlayer(MediaEngineConfig config) : m_config(std::move(config)) {}

CPlayer::~CPlayer() = default;

HRESULT CPlayer::Initialise() {
    m_engine = std::make_shared<CEngine>(m_config);
    // The event target is set before Start, so whatever the engine delivers from its start on
    // reaches this player.
    m_engine->SetEvents(this);
    m_engine->Start();
    return S_OK;
}

void CPlayer::FinalRelease() {
    // The engine is null when Initialise never ran.
    if (m_engine) {
        m_engine->Shutdown();
    }
    m_events2.UnadviseAll();
    m_ocxEvents.UnadviseAll();
    m_site = nullptr;
}

HRESULT CPlayer::QueryInterface(const IID& riid, void** object) {
    // IWMPCore and IDispatch are reached through IWMPPlayer, and IWMPCore3 through IWMPPlayer4,
    // because several base interfaces share them and a plain cast would be ambiguous.
    return ComQueryInterface(this, riid, object, ComInterface<IWMPPlayer>(),
                             ComInterfaceVia<IWMPCore, IWMPPlayer>(),
                             ComInterfaceVia<IDispatch, IWMPPlayer>(), ComInterface<IWMPPlayer4>(),
                             ComInterfaceVia<IWMPCore3, IWMPPlayer4>(), ComInterface<IWMPControls>(),
                             ComInterface<IWMPPlayerServices>(), ComInterface<IWMPSyncServices>(),
                             ComInterface<IConnectionPointContainer>(), ComInterface<IObjectWithSite>(),
                             ComInterface<IMediaEngineTest>());
}

bool CPlayer::Fails(const char* call) const {
    // With no engine there are no fault settings, so nothing fails.
    return m_engine && m_engine->Faults().Fails(EngineObject::Player, call);
}

// --- IWMPCore -------------------------------------------------------------------------------------

HRESULT CPlayer::close() {
    // The result depends only on the fault setting; close has no other effect.
    if (m_engine->Faults().FailsPrecisely(EngineObject::Player, "close")) {
        return E_FAIL;
    }
    return S_OK; // nothing is ever opened for playing
}

HRESULT CPlayer::get_controls(IWMPControls** controls) {
    if (!controls) {
        return E_POINTER;
    }
    *controls = nullptr;
    // The out pointer is already null when a fault makes the call fail.
    if (Fails("get_controls")) {
        return E_FAIL;
    }
    *controls = static_cast<IWMPControls*>(this);
    AddRef();
    return S_OK;
}

HRESULT CPlayer::get_mediaCollection(IWMPMediaCollection** library) {
    if (!library) {
        return E_POINTER;
    }
    *library = nullptr;
    if (Fails("get_mediaCollection")) {
        return E_FAIL;
    }
    // Library() is null when the database could not be opened; the caller gets ERROR_FILE_CORRUPT
    // as an HRESULT instead of a collection.
    if (!m_engine->Library()->Library()) {
        // A damaged or unreadable library is reported, never replaced behind the user's back.
        return HRESULT_FROM_WIN32(ERROR_FILE_CORRUPT);
    }
    // Each call makes a new collection object over the engine's shared library.
    return ReturnObject<IWMPMediaCollection>(MakeComObject<CMediaCollection>(m_engine->Library()), library);
}

HRESULT CPlayer::get_playlistCollection(IWMPPlaylistCollection** playlists) {
    if (!playlists) {
        return E_POINTER;
    }
    *playlists = nullptr;
    if (Fails("get_playlistCollection")) {
        return E_FAIL;
    }
    // The playlist collection is built without anything from the engine.
    return ReturnObject<IWMPPlaylistCollection>(MakeComObject<CPlaylistCollection>(), playlists);
}

HRESULT CPlayer::get_versionInfo(BSTR* version) {
    // The out pointer is nulled only on this fault path; otherwise ReturnText fills it.
    if (Fails("get_versionInfo")) {
        if (version) {
            *version = nullptr;
        }
        return E_FAIL;
    }
    return ReturnText(m_config.version, version);
}

HRESULT CPlayer::get_cdromCollection(IWMPCdromCollection** drives) {
    if (!drives) {
        return E_POINTER;
    }
    *drives = nullptr;
    if (Fails("get_cdromCollection")) {
        return E_FAIL;
    }
    // Each call makes a new collection over the shared drives, rips and faults. It gets the major
    // version, which is -1 when the version text has no number first.
    return ReturnObject<IWMPCdromCollection>(
        MakeComObject<CCdromCollection>(m_engine->Drives(), m_engine->Rips(), m_engine->SharedFaults(),
                                        m_engine->MajorVersion()),
        drives);
}

HRESULT CPlayer::newMedia(BSTR url, IWMPMedia** item) {
    if (!item) {
        return E_POINTER;
    }
    *item = nullptr;
    if (Fails("newMedia")) {
        return E_FAIL;
    }
    const QString path = BstrToQString(url);
    QString host;
    // The URL is mapped to a host path, and a mapping error is passed on as its HRESULT. The media
    // object keeps both the given path and the host path.
    if (const LONG error = ToHostPath(path, &host); error != ERROR_SUCCESS) {
        return HRESULT_FROM_WIN32(error);
    }
    QMap<QString, QString> attributes;
    QString reason;
    // Every failure to read tags, whatever its reason, is logged and reported as
    // ERROR_FILE_NOT_FOUND.
    if (!CFileTags::Read(host, &attributes, &reason)) {
        qCWarning(lcMediaEngine).noquote() << "media engine: newMedia:" << reason;
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    }
    return ReturnObject<IWMPMedia>(
        MakeComObject<CFileMedia>(m_engine->SharedFaults(), path, host, attributes), item);
}

// --- IWMPControls ---------------------------------------------------------------------------------

HRESULT CPlayer::stop() {
    if (m_engine->Faults().FailsPrecisely(EngineObject::Player, "stop")) {
        return E_FAIL;
    }
    return S_OK; // nothing plays
}

// --- IWMPPlayerServices ---------------------------------------------------------------------------

HRESULT CPlayer::setTaskPane(BSTR task) {
    if (Fails("setTaskPane")) {
        return E_FAIL;
    }
    // The match is case-insensitive, so "copyfromcd?autocopy:1" captures "1" and picks drive index
    // 1.
    static const QRegularExpression copyFromCd(QStringLiteral("^CopyFromCD\\?AutoCopy:(\\d+)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = copyFromCd.match(BstrToQString(task));
    if (!match.hasMatch()) {
        return E_INVALIDARG; // the only pane this player has is the rip
    }
    bool ok = false;
    const int index = match.captured(1).toInt(&ok);
    const std::shared_ptr<CCdDrives>& drives = m_engine->Drives();
    // The pattern admits digits only, yet toInt can still fail on too many of them. For example,
    // index 2 with two drives is out of range and gives E_INVALIDARG.
    if (!ok || index < 0 || index >= drives->Count()) {
        return E_INVALIDARG;
    }
    // The drive index is turned into its letter and then into that drive's playlist, which the rip
    // sessions start on; the HRESULT of Start is returned.
    return m_engine->Rips()->Start(drives->Playlist(drives->Letter(index)), false);
}

// --- IWMPSyncServices -----------------------------------------------------------------------------

HRESULT CPlayer::get_deviceCount(long* count) {
    if (!count) {
        return E_POINTER;
    }
    if (Fails("get_deviceCount")) {
        return E_FAIL;
    }
    *count = long(m_engine->Devices()->List().size());
    return S_OK;
}

HRESULT CPlayer::getDevice(long index, IWMPSyncDevice** device) {
    if (!device) {
        return E_POINTER;
    }
    *device = nullptr;
    if (Fails("getDevice")) {
        return E_FAIL;
    }
    const std::shared_ptr<CDevices>& devices = m_engine->Devices();
    if (index < 0 || index >= devices->List().size()) {
        return E_INVALIDARG;
    }
    // The device object is looked up by the id of the list entry at that index.
    return ReturnObject<IWMPSyncDevice>(devices->DeviceObject(devices->List()[index].deviceId), device);
}

// --- IConnectionPointContainer ---------------------------------------------------------------------

HRESULT CPlayer::EnumConnectionPoints(IEnumConnectionPoints** points) {
    if (points) {
        *points = nullptr;
    }
    // Only FindConnectionPoint gives access to the two points; enumerating them is not offered.
    return E_NOTIMPL;
}

HRESULT CPlayer::FindConnectionPoint(const IID& riid, IConnectionPoint** point) {
    if (!point) {
        return E_POINTER;
    }
    *point = nullptr;
    if (riid == IID_IWMPEvents2) {
        *point = &m_events2;
    } else if (riid == DIID__WMPOCXEvents) {
        *point = &m_ocxEvents;
    } else {
        return CONNECT_E_NOCONNECTION;
    }
    (*point)->AddRef();
    return S_OK;
}

// --- IObjectWithSite ------------------------------------------------------------------------------

HRESULT CPlayer::SetSite(IUnknown* site) {
    // The site is stored even when null, and remote is worked out again on every call, so clearing
    // the site also turns remote off.
    m_site = site;
    bool remote = false;
    if (site) {
        void* out = nullptr;
        if (SUCCEEDED(site->QueryInterface(IID_IServiceProvider, &out)) && out) {
            ComPtr<IServiceProvider> provider;
            // Attach takes over the reference that QueryInterface returned, without another
            // AddRef.
            provider.Attach(static_cast<IServiceProvider*>(out));
            void* servicesOut = nullptr;
            if (SUCCEEDED(provider->QueryService(IID_IWMPRemoteMediaServices, IID_IWMPRemoteMediaServices,
                                                 &servicesOut)) &&
                servicesOut) {
                ComPtr<IWMPRemoteMediaServices> services;
                services.Attach(static_cast<IWMPRemoteMediaServices*>(servicesOut));
                BSTR type = nullptr;
                if (SUCCEEDED(services->GetServiceType(&type))) {
                    // Only the exact, case-sensitive service type "Remote" marks the player as
                    // remote.
                    remote = BstrToQString(type) == QLatin1String("Remote");
                }
                // The type string is freed on every path; SysFreeString does nothing with null.
                SysFreeString(type);
            }
        }
    }
    m_engine->SetRemote(remote);
    return S_OK;
}

HRESULT CPlayer::GetSite(const IID& riid, void** site) {
    if (!site) {
        return E_POINTER;
    }
    *site = nullptr;
    // Without a site the call fails with E_FAIL; otherwise the site answers for the interface
    // asked.
    return m_site ? m_site->QueryInterface(riid, site) : E_FAIL;
}

// --- IMediaEngineTest -----------------------------------------------------------------------------

HRESULT CPlayer::CheckMedia() {
    // The test interface's calls go straight to the engine or its services.
    m_engine->CheckMedia();
    return S_OK;
}

HRESULT CPlayer::SetFaults(const MediaEngineFaults& faults) {
    m_engine->SetFaults(faults);
    return S_OK;
}

HRESULT CPlayer::SetDeviceConnected(const QString& deviceId, bool connected) {
    return m_engine->Devices()->SetConnected(deviceId, connected);
}

HRESULT CPlayer::SetDeviceSyncState(const QString& deviceId, long state) {
    return m_engine->Devices()->SetSyncState(deviceId, state);
}

HRESULT CPlayer::RaiseDeviceSyncError(const QString& deviceId, const QString& mediaUrl) {
    return m_engine->RaiseDeviceSyncError(deviceId, mediaUrl);
}

bool CPlayer::IsRippingAhead() const {
    return m_engine->RipAhead()->IsRipping();
}

bool CPlayer::IsRipping() const {
    return m_engine->Rips()->IsRipping();
}

bool CPlayer::IsRemote() const {
    return m_engine->IsRemote();
}

QString CPlayer::LibraryError() const {
    return m_engine->Library()->Error();
}

int CPlayer::PendingDeletions() const {
    return m_engine->Library()->PendingDeletions();
}

// --- events ---------------------------------------------------------------------------------------

void CPlayer::Fire(const std::function<void(IWMPEvents2*)>& direct, DISPID member,
                   std::vector<CComVariant> args) {
    // A sink may let go of the player while it is being told something.
    ComPtr<IWMPPlayer> self(static_cast<IWMPPlayer*>(this));
    // Each IWMPEvents2 sink gets the typed call through direct.
    m_events2.ForEachSink([&](IWMPEvents2* sink) { direct(sink); });
    m_ocxEvents.ForEachDispatch([&](IDispatch* sink) {
        DISPPARAMS params;
        // With no arguments, rgvarg is null and cArgs is 0. No named arguments are passed, no
        // result or exception info is asked for, and the HRESULT of Invoke is not looked at.
        params.rgvarg = args.empty() ? nullptr : args.data();
        params.cArgs = UINT(args.size());
        sink->Invoke(member, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    });
}

void CPlayer::FireCdromMediaChange(long drive) {
    std::vector<CComVariant> args;
    // The drive is stored as a LONG.
    args.emplace_back(LONG(drive));
    Fire([drive](IWMPEvents2* sink) { sink->CdromMediaChange(drive); }, DISPID_WMPEVENT_CDROMMEDIACHANGE,
         std::move(args));
}

void CPlayer::FirePlaylistChange(IDispatch* playlist, WMPPlaylistChangeEventType change) {
    std::vector<CComVariant> args;
    // The arguments are stored last first, so PlaylistChange(playlist, change) puts change at
    // index 0 and playlist at index 1.
    args.emplace_back(LONG(change));
    args.emplace_back(playlist);
    Fire([playlist, change](IWMPEvents2* sink) { sink->PlaylistChange(playlist, change); },
         DISPID_WMPEVENT_PLAYLISTCHANGE, std::move(args));
}

void CPlayer::FireMediaChange(IDispatch* item) {
    std::vector<CComVariant> args;
    args.emplace_back(item);
    Fire([item](IWMPEvents2* sink) { sink->MediaChange(item); }, DISPID_WMPEVENT_MEDIACHANGE,
         std::move(args));
}

void CPlayer::FireMediaCollectionChange() {
    Fire([](IWMPEvents2* sink) { sink->MediaCollectionChange(); }, DISPID_WMPEVENT_MEDIACOLLECTIONCHANGE, {});
}

void CPlayer::FireDeviceConnect(IWMPSyncDevice* device) {
    std::vector<CComVariant> args;
    // The device is passed to the variant as an IUnknown pointer.
    args.emplace_back(static_cast<IUnknown*>(device));
    Fire([device](IWMPEvents2* sink) { sink->DeviceConnect(device); }, DISPID_WMPEVENT_DEVICECONNECT,
         std::move(args));
}

void CPlayer::FireDeviceDisconnect(IWMPSyncDevice* device) {
    std::vector<CComVariant> args;
    args.emplace_back(static_cast<IUnknown*>(device));
    Fire([device](IWMPEvents2* sink) { sink->DeviceDisconnect(device); }, DISPID_WMPEVENT_DEVICEDISCONNECT,
         std::move(args));
}

void CPlayer::FireDeviceStatusChange(IWMPSyncDevice* device, WMPDeviceStatus status) {
    std::vector<CComVariant> args;
    args.emplace_back(LONG(status));
    args.emplace_back(static_cast<IUnknown*>(device));
    Fire([device, status](IWMPEvents2* sink) { sink->DeviceStatusChange(device, status); },
         DISPID_WMPEVENT_DEVICESTATUSCHANGE, std::move(args));
}

void CPlayer::FireDeviceSyncStateChange(IWMPSyncDevice* device, WMPSyncState state) {
    std::vector<CComVariant> args;
    args.emplace_back(LONG(state));
    args.emplace_back(static_cast<IUnknown*>(device));
    Fire([device, state](IWMPEvents2* sink) { sink->DeviceSyncStateChange(device, state); },
         DISPID_WMPEVENT_DEVICESYNCSTATECHANGE, std::move(args));
}

void CPlayer::FireDeviceSyncError(IWMPSyncDevice* device, IDispatch* media) {
    std::vector<CComVariant> args;
    args.emplace_back(media);
    args.emplace_back(static_cast<IUnknown*>(device));
    Fire([device, media](IWMPEvents2* sink) { sink->DeviceSyncError(device, media); },
         DISPID_WMPEVENT_DEVICESYNCERROR, std::move(args));
}

void CPlayer::FireCreatePartnershipComplete(IWMPSyncDevice* device, HRESULT result) {
    std::vector<CComVariant> args;
    CComVariant code;
    // The result goes as a VT_ERROR code, so the sink receives an HRESULT rather than a plain
    // number.
    code.vt = VT_ERROR;
    code.scode = result;
    args.push_back(code);
    args.emplace_back(static_cast<IUnknown*>(device));
    Fire([device, result](IWMPEvents2* sink) { sink->CreatePartnershipComplete(device, result); },
         DISPID_WMPEVENT_CREATEPARTNERSHIPCOMPLETE, std::move(args));
}

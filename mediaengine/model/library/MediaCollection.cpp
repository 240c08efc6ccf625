/*
 * The media collection the program reaches. add turns a file's tags, or for a playlist file its
 * file facts, into attributes and puts them in the library. The two queries wrap live selections
 * in CQueryPlaylist objects. remove takes an entry out and may schedule its file for deletion.
 * Each method asks the engine's fault set, then fetches the library from the service, failing with
 * E_FAIL when there is none; a successful add or remove fires a media collection change event.
 */
#include "mediaengine/model/library/MediaCollection.h"

#include "mediaengine/Logging.h"
#include "mediaengine/core/ComHelpers.h"
#include "mediaengine/model/library/EngineLibrary.h"
#include "mediaengine/model/library/FileTags.h"
#include "mediaengine/model/library/Library.h"
#include "mediaengine/model/library/LibraryMedia.h"
#include "mediaengine/model/library/QueryPlaylist.h"
#include "platform/files/Volumes.h"

#include <QDebug>
#include <QFileInfo>

CMediaCollection::CMediaCollection(std::shared_ptr<CEngineLibrary> library) : m_service(std::move(library)) {}

HRESULT CMediaCollection::QueryInterface(const IID& riid, void** object) {
    return ComQueryInterface(this, riid, object, ComInterface<IWMPMediaCollection>(),
                             ComInterfaceVia<IDispatch, IWMPMediaCollection>());
}

HRESULT CMediaCollection::add(BSTR url, IWMPMedia** item) {
    // Cleared first so every failure leaves the out pointer null; item may itself be null when the
    // caller wants no object.
    if (item) {
        *item = nullptr;
    }
    if (m_service->Faults().Fails(EngineObject::MediaCollection, "add")) {
        return E_FAIL;
    }
    const std::shared_ptr<CLibrary> library = m_service->Library();
    if (!library) {
        return E_FAIL;
    }
    const QString path = BstrToQString(url);
    if (path.isEmpty()) {
        return E_INVALIDARG;
    }
    QString host;
    // The library is keyed on the given path; the host path is only used to reach the file, and a
    // failed conversion returns its Win32 code.
    if (const LONG error = ToHostPath(path, &host); error != ERROR_SUCCESS) {
        return HRESULT_FROM_WIN32(error);
    }
    QMap<QString, QString> attributes;
    const QFileInfo info(host);
    static const QStringList playlistTypes = {QStringLiteral("wpl"), QStringLiteral("m3u"),
                                              QStringLiteral("m3u8"), QStringLiteral("asx")};
    // The suffix is compared lower-cased, so "List.M3U" counts as a playlist.
    if (playlistTypes.contains(info.suffix().toLower())) {
        // A playlist file: an entry of its own that carries the synchronisation marks.
        if (!info.isFile()) {
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        }
        attributes.insert(QStringLiteral("MediaType"), QStringLiteral("playlist"));
        attributes.insert(QStringLiteral("Title"), info.completeBaseName());
        attributes.insert(QStringLiteral("FileType"), info.suffix().toLower());
        attributes.insert(QStringLiteral("FileSize"), QString::number(info.size()));
        // Sync01 to Sync16 are seeded with "0" only for a new entry; on a refresh they are left
        // out of attributes, so Put keeps their current values.
        if (!library->FindByUrl(path)) {
            for (int index = 1; index <= 16; ++index) {
                attributes.insert(QStringLiteral("Sync%1").arg(index, 2, 10, QLatin1Char('0')),
                                  QStringLiteral("0"));
            }
        }
    } else if (QString reason; !CFileTags::Read(host, &attributes, &reason)) {
        // Any other file must have readable tags; when not, the reason is logged and the caller
        // gets file-not-found.
        qCWarning(lcMediaEngine).noquote() << "media engine: add:" << reason;
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    }
    qint64 id = 0;
    // On failure no event is fired and no item is made.
    if (const HRESULT hr = library->Put(path, attributes, &id); FAILED(hr)) {
        return hr;
    }
    m_service->Events().Fire([](IEngineEvents& events) { events.FireMediaCollectionChange(); });
    if (!item) {
        return S_OK;
    }
    // The item refers to the entry by id, so it reads the library's current data.
    return ReturnObject<IWMPMedia>(MakeComObject<CLibraryMedia>(m_service->SharedFaults(), library, id),
                                   item);
}

HRESULT CMediaCollection::getByAlbum(BSTR album, IWMPPlaylist** playlist) {
    if (!playlist) {
        return E_POINTER;
    }
    *playlist = nullptr;
    if (m_service->Faults().Fails(EngineObject::MediaCollection, "getByAlbum")) {
        return E_FAIL;
    }
    const std::shared_ptr<CLibrary> library = m_service->Library();
    if (!library) {
        return E_FAIL;
    }
    const QString name = BstrToQString(album);
    // An empty album is rejected before any query is made.
    if (name.isEmpty()) {
        return E_INVALIDARG;
    }
    return ReturnObject<IWMPPlaylist>(
        MakeComObject<CQueryPlaylist>(m_service->SharedFaults(), library, name, library->ByAlbum(name)),
        playlist);
}

HRESULT CMediaCollection::getByAttribute(BSTR attribute, BSTR value, IWMPPlaylist** playlist) {
    if (!playlist) {
        return E_POINTER;
    }
    *playlist = nullptr;
    if (m_service->Faults().Fails(EngineObject::MediaCollection, "getByAttribute")) {
        return E_FAIL;
    }
    const std::shared_ptr<CLibrary> library = m_service->Library();
    if (!library) {
        return E_FAIL;
    }
    const QString name = BstrToQString(attribute);
    const QString wanted = BstrToQString(value);
    // Only the attribute name must be non-empty; an empty value still yields a playlist, one that
    // ByAttribute leaves empty.
    if (name.isEmpty()) {
        return E_INVALIDARG;
    }
    // The playlist is named after the wanted value, not after the attribute.
    return ReturnObject<IWMPPlaylist>(MakeComObject<CQueryPlaylist>(m_service->SharedFaults(), library,
                                                                    wanted,
                                                                    library->ByAttribute(name, wanted)),
                                      playlist);
}

HRESULT CMediaCollection::remove(IWMPMedia* item, VARIANT_BOOL deleteFile) {
    if (!item) {
        return E_POINTER;
    }
    if (m_service->Faults().Fails(EngineObject::MediaCollection, "remove")) {
        return E_FAIL;
    }
    const std::shared_ptr<CLibrary> library = m_service->Library();
    if (!library) {
        return E_FAIL;
    }
    void* out = nullptr;
    // An item that does not answer IEngineItem is rejected.
    if (FAILED(item->QueryInterface(IID_IEngineItem, &out)) || !out) {
        return E_INVALIDARG;
    }
    ComPtr<IEngineItem> engineItem;
    // Attach takes over the reference QueryInterface added, so it is released exactly once.
    engineItem.Attach(static_cast<IEngineItem*>(out));
    const LibraryEntry* entry = library->Find(engineItem->LibraryId());
    if (!entry) {
        return E_INVALIDARG; // not (or no longer) in the library
    }
    // Copied before Remove, because entry points into the library's storage and may not stay valid
    // after the removal.
    const QString url = entry->url;
    if (const HRESULT hr = library->Remove(entry->id); FAILED(hr)) {
        return hr;
    }
    if (deleteFile) {
        QString host;
        // A path that fails to convert just skips the deletion; the entry is already gone and the
        // call still succeeds.
        if (ToHostPath(url, &host) == ERROR_SUCCESS) {
            m_service->DeleteFileLater(host);
        }
    }
    m_service->Events().Fire([](IEngineEvents& events) { events.FireMediaCollectionChange(); });
    return S_OK;
}

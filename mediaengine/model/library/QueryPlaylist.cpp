/*
 * A playlist over a live library selection that hides ids removed from this playlist alone, kept
 * in m_removed. While nothing is removed, Count and At read the shared CLibrarySelection directly.
 * Otherwise Trim rebuilds a filtered copy whenever the selection's version differs from the one
 * last trimmed. The destructor hands the selection back to the library so an empty, unwatched
 * group can go.
 */
#include "mediaengine/model/library/QueryPlaylist.h"

#include "mediaengine/core/ComHelpers.h"
#include "mediaengine/core/EngineFaults.h"
#include "mediaengine/core/MediaText.h"
#include "mediaengine/model/library/LibraryMedia.h"

CQueryPlaylist::CQueryPlaylist(std::shared_ptr<CEngineFaults> faults, std::shared_ptr<CLibrary> library,
                               QString name, std::shared_ptr<const CLibrarySelection> selection)
    : m_faults(std::move(faults)), m_library(std::move(library)), m_name(std::move(name)),
      m_selection(std::move(selection)) {}

CQueryPlaylist::~CQueryPlaylist() {
    // Moving the pointer out leaves this reference as the one let go of, so the index's use count
    // check can see whether anyone else still holds the group.
    m_library->Release(std::move(m_selection));
}

HRESULT CQueryPlaylist::QueryInterface(const IID& riid, void** object) {
    return ComQueryInterface(this, riid, object, ComInterface<IWMPPlaylist>(),
                             ComInterfaceVia<IDispatch, IWMPPlaylist>(), ComInterface<IEngineItem>());
}

QString CQueryPlaylist::IdentityKey() const {
    // Keyed by address, so two playlists over the same query are still distinct.
    return QStringLiteral("list:%1").arg(quintptr(this));
}

bool CQueryPlaylist::FailsPrecisely(const char* call) const {
    return m_faults->FailsPrecisely(EngineObject::QueryPlaylist, call);
}

void CQueryPlaylist::Trim() {
    // Rebuilds only when the selection changed since the last trim, or when removeItem reset the
    // version to kStale.
    if (m_trimmedVersion == m_selection->Version()) {
        return;
    }
    m_trimmedVersion = m_selection->Version();
    m_trimmed.clear();
    // Keeps the selection's order, e.g. members 7, 9, 12 with 9 removed give 7, 12.
    for (qsizetype i = 0; i < m_selection->Size(); ++i) {
        if (!m_removed.contains(m_selection->At(i))) {
            m_trimmed.append(m_selection->At(i));
        }
    }
}

qsizetype CQueryPlaylist::Count() {
    // With no local removals, the selection itself is the answer.
    if (m_removed.isEmpty()) {
        return m_selection->Size();
    }
    Trim();
    return m_trimmed.size();
}

qint64 CQueryPlaylist::At(qsizetype position) {
    if (m_removed.isEmpty()) {
        return m_selection->At(position);
    }
    Trim();
    return m_trimmed.at(position);
}

bool CQueryPlaylist::Holds(qint64 id) {
    return !m_removed.contains(id) && m_selection->Contains(id);
}

HRESULT CQueryPlaylist::get_count(long* count) {
    if (!count) {
        return E_POINTER;
    }
    if (FailsPrecisely("get_count")) {
        return E_FAIL;
    }
    *count = long(Count());
    return S_OK;
}

HRESULT CQueryPlaylist::get_name(BSTR* name) {
    if (FailsPrecisely("get_name")) {
        return E_FAIL;
    }
    return ReturnText(m_name, name);
}

HRESULT CQueryPlaylist::put_name(BSTR name) {
    if (FailsPrecisely("put_name")) {
        return E_FAIL;
    }
    m_name = BstrToQString(name);
    return S_OK;
}

HRESULT CQueryPlaylist::get_Item(long index, IWMPMedia** item) {
    if (!item) {
        return E_POINTER;
    }
    *item = nullptr;
    if (m_faults->Fails(EngineObject::QueryPlaylist, "get_Item")) {
        return E_FAIL;
    }
    // Count is read live, so an index valid a moment ago may be out of range after a library
    // change.
    if (index < 0 || index >= Count()) {
        return E_INVALIDARG;
    }
    // Each call makes a new item object for the id at that position.
    return ReturnObject<IWMPMedia>(MakeComObject<CLibraryMedia>(m_faults, m_library, At(index)), item);
}

HRESULT CQueryPlaylist::getItemInfo(BSTR attribute, BSTR* value) {
    if (FailsPrecisely("getItemInfo")) {
        return E_FAIL;
    }
    const QString name = BstrToQString(attribute);
    // Only the playlist's own name is known; any other attribute reads as empty text.
    if (name.compare(QLatin1String("name"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Title"), Qt::CaseInsensitive) == 0) {
        return ReturnText(m_name, value);
    }
    return ReturnText(QString(), value);
}

HRESULT CQueryPlaylist::get_isIdentical(IWMPPlaylist* other, VARIANT_BOOL* identical) {
    if (FailsPrecisely("get_isIdentical")) {
        return E_FAIL;
    }
    return CMediaText::Identical(this, other, identical);
}

HRESULT CQueryPlaylist::removeItem(IWMPMedia* item) {
    if (!item) {
        return E_POINTER;
    }
    if (m_faults->Fails(EngineObject::QueryPlaylist, "removeItem")) {
        return E_FAIL;
    }
    void* out = nullptr;
    if (FAILED(item->QueryInterface(IID_IEngineItem, &out)) || !out) {
        return E_INVALIDARG;
    }
    ComPtr<IEngineItem> engineItem;
    engineItem.Attach(static_cast<IEngineItem*>(out));
    const qint64 id = engineItem->LibraryId();
    // Id 0, or an id not currently shown, is rejected, so removing the same item twice fails the
    // second time.
    if (!id || !Holds(id)) {
        return E_INVALIDARG;
    }
    // The removal is local to this playlist: the library entry stays, and the id stays hidden even
    // if it leaves the selection and rejoins it.
    m_removed.insert(id);
    // Forces the next Trim to rebuild even though the selection's version has not changed.
    m_trimmedVersion = kStale;
    return S_OK;
}

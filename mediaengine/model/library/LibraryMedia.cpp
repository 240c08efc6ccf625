/*
 * A COM media item for one library entry, known by its id. Reads go through Entry(), which
 * refreshes a private copy from the library on each read and falls back to that copy once the
 * entry is gone. Writes go through CLibrary::SetAttribute only. Most calls first ask the engine's
 * fault set whether to fail.
 */
#include "mediaengine/model/library/LibraryMedia.h"

#include "mediaengine/core/ComHelpers.h"
#include "mediaengine/core/EngineFaults.h"
#include "mediaengine/core/MediaText.h"

CLibraryMedia::CLibraryMedia(std::shared_ptr<CEngineFaults> faults, std::shared_ptr<CLibrary> library,
                             qint64 id)
    : m_faults(std::move(faults)), m_library(std::move(library)), m_id(id) {
    // Takes the first copy now, so the item keeps its data even if the entry is removed before the
    // first read.
    Entry();
}

bool CLibraryMedia::FailsPrecisely(const char* call) const {
    return m_faults->FailsPrecisely(EngineObject::LibraryItem, call);
}

HRESULT CLibraryMedia::QueryInterface(const IID& riid, void** object) {
    return ComQueryInterface(this, riid, object, ComInterface<IWMPMedia>(),
                             ComInterfaceVia<IDispatch, IWMPMedia>(), ComInterface<IEngineItem>());
}

const LibraryEntry& CLibraryMedia::Entry() {
    // The whole entry is copied on each read, so m_lastSeen follows changes made through other
    // objects.
    if (const LibraryEntry* entry = m_library->Find(m_id)) {
        m_lastSeen = *entry;
    }
    return m_lastSeen;
}

QString CLibraryMedia::IdentityKey() const {
    // Library address plus id, e.g. "lib:<address>:42", so two items for entry 42 of the same
    // library give the same key.
    return QStringLiteral("lib:%1:%2").arg(quintptr(m_library.get())).arg(m_id);
}

HRESULT CLibraryMedia::get_isIdentical(IWMPMedia* other, VARIANT_BOOL* identical) {
    if (FailsPrecisely("get_isIdentical")) {
        return E_FAIL;
    }
    return CMediaText::Identical(this, other, identical);
}

HRESULT CLibraryMedia::get_sourceURL(BSTR* url) {
    if (FailsPrecisely("get_sourceURL")) {
        return E_FAIL;
    }
    return ReturnText(Entry().url, url);
}

HRESULT CLibraryMedia::get_name(BSTR* name) {
    if (FailsPrecisely("get_name")) {
        return E_FAIL;
    }
    // Entry::Get lower-cases the name, so "Title" finds the stored "title".
    return ReturnText(Entry().Get(QStringLiteral("Title")), name);
}

HRESULT CLibraryMedia::put_name(BSTR name) {
    if (m_faults->Fails(EngineObject::LibraryItem, "put_name")) {
        return E_FAIL;
    }
    // Only the library changes; m_lastSeen catches up on the next read.
    return m_library->SetAttribute(m_id, QStringLiteral("Title"), BstrToQString(name));
}

HRESULT CLibraryMedia::get_duration(double* seconds) {
    if (!seconds) {
        return E_POINTER;
    }
    if (FailsPrecisely("get_duration")) {
        return E_FAIL;
    }
    *seconds = Entry().Get(QStringLiteral("Duration")).toDouble();
    return S_OK;
}

HRESULT CLibraryMedia::get_durationString(BSTR* text) {
    if (FailsPrecisely("get_durationString")) {
        return E_FAIL;
    }
    return ReturnText(CMediaText::Duration(Entry().Get(QStringLiteral("Duration")).toDouble()), text);
}

HRESULT CLibraryMedia::getItemInfo(BSTR attribute, BSTR* value) {
    if (m_faults->Fails(EngineObject::LibraryItem, "getItemInfo")) {
        return E_FAIL;
    }
    const QString name = BstrToQString(attribute);
    // "Name" is answered as the title through get_name, so its fault check applies as well.
    if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) {
        return get_name(value);
    }
    return ReturnText(Entry().Get(name), value);
}

HRESULT CLibraryMedia::setItemInfo(BSTR attribute, BSTR value) {
    if (m_faults->Fails(EngineObject::LibraryItem, "setItemInfo")) {
        return E_FAIL;
    }
    QString name = BstrToQString(attribute);
    if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) {
        // Mirrors getItemInfo: writing "Name" sets "Title".
        name = QStringLiteral("Title");
    }
    return m_library->SetAttribute(m_id, name, BstrToQString(value));
}

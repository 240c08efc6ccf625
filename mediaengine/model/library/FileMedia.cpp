/*
 * A media object for one file outside the library. It serves the attributes it was given at
 * construction under lower-case names, and writes each change into the file's tag through
 * CFileTags. Its own copy is updated only after the file has been written. Each call first asks
 * the fault table whether it should fail, and answers E_FAIL if so. IdentityKey folds the URL's
 * case, so two handles on the same file compare as one item.
 */
#include "mediaengine/model/library/FileMedia.h"

#include "mediaengine/Logging.h"
#include "mediaengine/core/ComHelpers.h"
#include "mediaengine/core/EngineFaults.h"
#include "mediaengine/core/MediaText.h"
#include "mediaengine/model/library/FileTags.h"

#include <QDebug>

CFileMedia::CFileMedia(std::shared_ptr<CEngineFaults> faults, QString url, QString hostPath,
                       QMap<QString, QString> attributes)
    : m_faults(std::move(faults)), m_url(std::move(url)), m_hostPath(std::move(hostPath)) {
    // Names are lower-cased so lookups such as "title" or "duration" match the "Title" and
    // "Duration" that CFileTags::Read produces. Of two names differing only in case, the later one
    // in the map's key order wins.
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
        m_attributes.insert(it.key().toLower(), it.value());
    }
}

bool CFileMedia::FailsPrecisely(const char* call) const {
    return m_faults->FailsPrecisely(EngineObject::FileItem, call);
}

HRESULT CFileMedia::QueryInterface(const IID& riid, void** object) {
    return ComQueryInterface(this, riid, object, ComInterface<IWMPMedia>(),
                             ComInterfaceVia<IDispatch, IWMPMedia>(), ComInterface<IEngineItem>());
}

QString CFileMedia::IdentityKey() const {
    // Case folding makes "/Music/A.mp3" and "/music/a.mp3" the same key.
    return QStringLiteral("file:") + m_url.toCaseFolded();
}

HRESULT CFileMedia::get_isIdentical(IWMPMedia* other, VARIANT_BOOL* identical) {
    if (FailsPrecisely("get_isIdentical")) {
        return E_FAIL;
    }
    return CMediaText::Identical(this, other, identical);
}

HRESULT CFileMedia::get_sourceURL(BSTR* url) {
    if (FailsPrecisely("get_sourceURL")) {
        return E_FAIL;
    }
    return ReturnText(m_url, url);
}

HRESULT CFileMedia::get_name(BSTR* name) {
    if (FailsPrecisely("get_name")) {
        return E_FAIL;
    }
    // The name is the title attribute, which CFileTags::Read fills from the file name when the tag
    // has no title.
    return ReturnText(m_attributes.value(QStringLiteral("title")), name);
}

HRESULT CFileMedia::put_name(BSTR name) {
    if (FailsPrecisely("put_name")) {
        return E_FAIL;
    }
    // Writes the same Title attribute that get_name reads back.
    return Write(QStringLiteral("Title"), BstrToQString(name));
}

HRESULT CFileMedia::get_duration(double* seconds) {
    if (!seconds) {
        return E_POINTER;
    }
    if (FailsPrecisely("get_duration")) {
        return E_FAIL;
    }
    *seconds = m_attributes.value(QStringLiteral("duration")).toDouble();
    return S_OK;
}

HRESULT CFileMedia::get_durationString(BSTR* text) {
    if (FailsPrecisely("get_durationString")) {
        return E_FAIL;
    }
    return ReturnText(CMediaText::Duration(m_attributes.value(QStringLiteral("duration")).toDouble()), text);
}

HRESULT CFileMedia::getItemInfo(BSTR attribute, BSTR* value) {
    // The fault is checked once for the whole call. The two attributes redirected below are then
    // checked again under their own getter's name.
    if (m_faults->Fails(EngineObject::FileItem, "getItemInfo")) {
        return E_FAIL;
    }
    const QString name = BstrToQString(attribute).toLower();
    // "sourceurl" and "name" go through their getters because neither is stored under that key:
    // the URL is a member, and the name is the title.
    if (name == QLatin1String("sourceurl")) {
        return get_sourceURL(value);
    }
    if (name == QLatin1String("name")) {
        return get_name(value);
    }
    // An unknown attribute gives empty text rather than an error.
    return ReturnText(m_attributes.value(name), value);
}

HRESULT CFileMedia::setItemInfo(BSTR attribute, BSTR value) {
    QString name = BstrToQString(attribute);
    // Without this rename the value would be cached under "name", where get_name never looks.
    if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) {
        name = QStringLiteral("Title");
    }
    return Write(name, BstrToQString(value));
}

HRESULT CFileMedia::Write(const QString& name, const QString& value) {
    // Both put_name and setItemInfo are checked under the name setItemInfo.
    if (m_faults->Fails(EngineObject::FileItem, "setItemInfo")) {
        return E_FAIL;
    }
    static const QStringList readOnly = {QStringLiteral("sourceurl"), QStringLiteral("filesize"),
                                         QStringLiteral("filetype"),  QStringLiteral("bitrate"),
                                         QStringLiteral("duration"),  QStringLiteral("mediatype")};
    // Size, type, bitrate, duration, media type and URL describe the file itself, so they are
    // refused whatever their case.
    if (name.isEmpty() || readOnly.contains(name.toLower())) {
        return E_INVALIDARG;
    }
    QString error;
    if (!CFileTags::Write(m_hostPath, name, value, &error)) {
        qCWarning(lcMediaEngine).noquote() << "media engine:" << error;
        return E_FAIL;
    }
    // The cache changes only after the tag was saved, so a failed write leaves the old value
    // visible.
    m_attributes.insert(name.toLower(), value);
    // One frame holds both names of the album.
    if (name.compare(QLatin1String("Album"), Qt::CaseInsensitive) == 0) {
        // For MP3 both names map to the TALB frame, so the cache mirrors that.
        m_attributes.insert(QStringLiteral("wm/albumtitle"), value);
    } else if (name.compare(QLatin1String("WM/AlbumTitle"), Qt::CaseInsensitive) == 0) {
        m_attributes.insert(QStringLiteral("album"), value);
    }
    return S_OK;
}

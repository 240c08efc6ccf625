/*
 * Answers a track's calls from the disc record it shares with the drive's playlist, by the track's
 * position. Names and other attributes are read from and written to that record, and the duration
 * comes from the track's seconds. Each call first asks the engine's fault table whether it should
 * fail. A rename marks the attribute written and fires a name change of the drive's playlist, but
 * only while that drive still holds the same disc record. The drives are held weakly, so a rename
 * after they are gone fires nothing.
 */
#include "mediaengine/model/cd/CdMedia.h"

#include "mediaengine/core/ComHelpers.h"
#include "mediaengine/core/MediaText.h"
#include "mediaengine/model/cd/CdDrives.h"
#include "mediaengine/model/cd/CdPlaylist.h"

CCdMedia::CCdMedia(std::weak_ptr<CCdDrives> drives, EngineContext context, std::shared_ptr<CCdDisc> disc,
                   int position)
    : m_drives(std::move(drives)), m_context(std::move(context)), m_disc(std::move(disc)),
      m_position(position) {}

HRESULT CCdMedia::QueryInterface(const IID& riid, void** object) {
    return ComQueryInterface(this, riid, object, ComInterface<IWMPMedia>(),
                             ComInterfaceVia<IDispatch, IWMPMedia>(), ComInterface<IEngineItem>());
}

// Fails and FailsPrecisely both ask the fault table under the CD item's object kind; each method
// uses one or the other.
bool CCdMedia::Fails(const char* call) const {
    return m_context.faults->Fails(EngineObject::CdItem, call);
}

bool CCdMedia::FailsPrecisely(const char* call) const {
    return m_context.faults->FailsPrecisely(EngineObject::CdItem, call);
}

// Two items are the same track when they share the disc record's address and the position, e.g.
// "cd:<address>:3" for the fourth track. A new disc record gives new keys even for the same disc.
QString CCdMedia::IdentityKey() const {
    return QStringLiteral("cd:%1:%2").arg(quintptr(m_disc.get())).arg(m_position);
}

HRESULT CCdMedia::get_isIdentical(IWMPMedia* other, VARIANT_BOOL* identical) {
    if (FailsPrecisely("get_isIdentical")) {
        return E_FAIL;
    }
    return CMediaText::Identical(this, other, identical);
}

HRESULT CCdMedia::get_sourceURL(BSTR* url) {
    if (FailsPrecisely("get_sourceURL")) {
        return E_FAIL;
    }
    return ReturnText(QStringLiteral("wmpcd://%1/%2").arg(m_disc->Letter()).arg(m_position + 1), url);
}

HRESULT CCdMedia::get_name(BSTR* name) {
    if (FailsPrecisely("get_name")) {
        return E_FAIL;
    }
    return ReturnText(m_disc->Attribute(m_position, QStringLiteral("Title")), name);
}

HRESULT CCdMedia::put_name(BSTR name) {
    if (Fails("put_name")) {
        return E_FAIL;
    }
    m_disc->SetAttribute(m_position, QStringLiteral("Title"), BstrToQString(name));
    // The title is set and marked before the playlist is told, so the change is already in the
    // disc record when the event is handled.
    m_disc->MarkWritten(m_position, QStringLiteral("Title"));
    NotifyRenamed();
    return S_OK;
}

void CCdMedia::NotifyRenamed() const {
    const auto drives = m_drives.lock();
    if (!drives) {
        return;
    }
    // Renaming a track is a change of the CD playlist that holds it, while this disc is still in.
    const ComPtr<CCdPlaylist> playlist = drives->Playlist(m_disc->Letter());
    // If the drive now has a playlist of a later disc record, or none at all, this track's disc is
    // out and no event is fired.
    if (playlist && playlist->Disc() == m_disc) {
        // The lambda holds the playlist, so it lives until the queued event runs.
        const ComPtr<IWMPPlaylist> changed(playlist.Get());
        m_context.events->Fire(
            [changed](IEngineEvents& events) { events.FirePlaylistChange(changed.Get(), wmplcNameChange); });
    }
}

HRESULT CCdMedia::get_duration(double* seconds) {
    if (!seconds) {
        return E_POINTER;
    }
    if (FailsPrecisely("get_duration")) {
        return E_FAIL;
    }
    *seconds = m_disc->Track(m_position).seconds;
    return S_OK;
}

HRESULT CCdMedia::get_durationString(BSTR* text) {
    if (FailsPrecisely("get_durationString")) {
        return E_FAIL;
    }
    return ReturnText(CMediaText::Duration(m_disc->Track(m_position).seconds), text);
}

HRESULT CCdMedia::getItemInfo(BSTR attribute, BSTR* value) {
    if (Fails("getItemInfo")) {
        return E_FAIL;
    }
    const QString name = BstrToQString(attribute);
    // SourceURL and Name go through their getters, so they get those getters' fault checks and the
    // URL form. Any other attribute is read straight from the disc record.
    if (name.compare(QLatin1String("SourceURL"), Qt::CaseInsensitive) == 0) {
        return get_sourceURL(value);
    }
    if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) {
        return get_name(value);
    }
    return ReturnText(m_disc->Attribute(m_position, name), value);
}

HRESULT CCdMedia::setItemInfo(BSTR attribute, BSTR value) {
    if (Fails("setItemInfo")) {
        return E_FAIL;
    }
    const QString name = BstrToQString(attribute);
    // Empty names, Status and Duration are refused before anything is written. Name goes through
    // put_name so a rename also fires its event; other attributes are written with no event.
    if (name.isEmpty() || name.compare(QLatin1String("Status"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Duration"), Qt::CaseInsensitive) == 0) {
        return E_INVALIDARG; // the engine's own
    }
    if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) {
        return put_name(value);
    }
    m_disc->SetAttribute(m_position, name, BstrToQString(value));
    m_disc->MarkWritten(m_position, name);
    return S_OK;
}

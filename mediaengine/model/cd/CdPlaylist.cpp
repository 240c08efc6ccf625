/*
 * Builds one item per track of the disc record when the playlist is made, and answers the playlist
 * calls and the disc-names calls from that disc. Names and candidates come from the disc namer,
 * which is reached through the weakly held drives on each call. When either is gone, the names
 * queries answer empty, 0, -1 or none, and the calls that act fail. Renaming the album changes the
 * disc, then tells the namer, then fires a name-change event.
 */
#include "mediaengine/model/cd/CdPlaylist.h"

#include "mediaengine/core/ComHelpers.h"
#include "mediaengine/core/MediaText.h"
#include "mediaengine/model/cd/CdDrives.h"
#include "mediaengine/model/cd/DiscNamer.h"

CCdPlaylist::CCdPlaylist(std::weak_ptr<CCdDrives> drives, EngineContext context,
                         std::shared_ptr<CCdDisc> disc)
    : m_drives(std::move(drives)), m_context(std::move(context)), m_disc(std::move(disc)) {
    // Items are made once here, so a track's item object stays the same for the life of this
    // playlist. A disc with no tracks gives an empty list.
    for (int i = 0; i < m_disc->TrackCount(); ++i) {
        m_items.push_back(MakeComObject<CCdMedia>(m_drives, m_context, m_disc, i));
    }
}

HRESULT CCdPlaylist::QueryInterface(const IID& riid, void** object) {
    return ComQueryInterface(this, riid, object, ComInterface<IWMPPlaylist>(),
                             ComInterfaceVia<IDispatch, IWMPPlaylist>(), ComInterface<IEngineItem>(),
                             ComInterface<IOllivaneDiscNames>());
}

bool CCdPlaylist::Fails(const char* call) const {
    return m_context.faults->Fails(EngineObject::CdPlaylist, call);
}

bool CCdPlaylist::FailsPrecisely(const char* call) const {
    return m_context.faults->FailsPrecisely(EngineObject::CdPlaylist, call);
}

// Keyed by the disc record's address, so a new read of the same disc gives a different key.
QString CCdPlaylist::IdentityKey() const {
    return QStringLiteral("cdlist:%1").arg(quintptr(m_disc.get()));
}

ComPtr<CCdMedia> CCdPlaylist::Item(int position) const {
    // With 12 tracks, positions 0 to 11 answer; 12 or -1 give null.
    if (position < 0 || position >= int(m_items.size())) {
        return nullptr;
    }
    return m_items[std::size_t(position)];
}

HRESULT CCdPlaylist::get_count(long* count) {
    if (!count) {
        return E_POINTER;
    }
    if (FailsPrecisely("get_count")) {
        return E_FAIL;
    }
    *count = long(m_items.size());
    return S_OK;
}

HRESULT CCdPlaylist::get_name(BSTR* name) {
    if (FailsPrecisely("get_name")) {
        return E_FAIL;
    }
    return ReturnText(m_disc->Name(), name);
}

HRESULT CCdPlaylist::put_name(BSTR name) {
    if (Fails("put_name")) {
        return E_FAIL;
    }
    // Checked before any change, so an empty drive's name and the namer stay as they were.
    if (!m_disc->HasDisc()) {
        return E_FAIL; // an empty drive has no album to name
    }
    m_disc->NameAlbum(BstrToQString(name));
    if (const auto namer = Namer()) {
        // The namer gets the name the disc reports after NameAlbum, read back from the disc rather
        // than the raw input.
        namer->AlbumNamed(*m_disc, m_disc->Name());
    }
    const ComPtr<IWMPPlaylist> self(this); // held until the event is told
    m_context.events->Fire(
        [self](IEngineEvents& events) { events.FirePlaylistChange(self.Get(), wmplcNameChange); });
    return S_OK;
}

HRESULT CCdPlaylist::get_Item(long index, IWMPMedia** item) {
    if (!item) {
        return E_POINTER;
    }
    *item = nullptr;
    if (Fails("get_Item")) {
        return E_FAIL;
    }
    // An out-of-range index gives E_INVALIDARG with *item left null.
    const ComPtr<CCdMedia> found = Item(int(index));
    if (!found) {
        return E_INVALIDARG;
    }
    return ReturnObject<IWMPMedia>(found, item);
}

HRESULT CCdPlaylist::getItemInfo(BSTR attribute, BSTR* value) {
    if (Fails("getItemInfo")) {
        return E_FAIL;
    }
    const QString name = BstrToQString(attribute);
    // Attribute names match without case. "name" and "Title" both give the disc's name, which is
    // read apart from its Album value. Anything unknown gives empty text with S_OK.
    if (name.compare(QLatin1String("TOC"), Qt::CaseInsensitive) == 0) {
        return ReturnText(m_disc->Toc(), value);
    }
    if (name.compare(QLatin1String("name"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Title"), Qt::CaseInsensitive) == 0) {
        return ReturnText(m_disc->Name(), value);
    }
    if (name.compare(QLatin1String("Album"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("WM/AlbumTitle"), Qt::CaseInsensitive) == 0) {
        return ReturnText(m_disc->Album(), value);
    }
    if (name.compare(QLatin1String("WM/AlbumArtist"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Artist"), Qt::CaseInsensitive) == 0) {
        return ReturnText(m_disc->AlbumArtist(), value);
    }
    return ReturnText(QString(), value);
}

HRESULT CCdPlaylist::get_isIdentical(IWMPPlaylist* other, VARIANT_BOOL* identical) {
    if (FailsPrecisely("get_isIdentical")) {
        return E_FAIL;
    }
    return CMediaText::Identical(this, other, identical);
}

// Runs the fault check, then refuses with E_NOTIMPL whatever the item.
HRESULT CCdPlaylist::removeItem(IWMPMedia*) {
    if (FailsPrecisely("removeItem")) {
        return E_FAIL;
    }
    return E_NOTIMPL;
}

// Locks the drives on each call, so a playlist never keeps the namer alive by itself.
std::shared_ptr<CDiscNamer> CCdPlaylist::Namer() const {
    const auto drives = m_drives.lock();
    return drives ? drives->Namer() : nullptr;
}

namespace {

// Maps one attribute of a candidate to text, matching names without case. Service and Match are
// written as the names in the tables, indexed by the enum's value. Unknown attributes give empty
// text.
QString CandidateInfo(const DiscCandidate& candidate, const QString& attribute) {
    static const char* const services[] = {"MusicBrainz", "CDDB"};
    static const char* const matches[] = {"DiscId", "Toc", "Stub", "CddbEntry"};
    auto is = [&attribute](const char* name) {
        return attribute.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("Album")) {
        return candidate.names.album;
    }
    if (is("Artist")) {
        return candidate.names.albumArtist;
    }
    if (is("Service")) {
        return QLatin1String(services[int(candidate.service)]);
    }
    if (is("Match")) {
        return QLatin1String(matches[int(candidate.match)]);
    }
    if (is("Id")) {
        return candidate.id;
    }
    if (is("Country")) {
        return candidate.country;
    }
    if (is("Year")) {
        return candidate.year;
    }
    if (is("DiscNumber")) {
        return QString::number(candidate.discNumber);
    }
    if (is("DiscCount")) {
        return QString::number(candidate.discCount);
    }
    return QString();
}

} // namespace

HRESULT CCdPlaylist::get_candidateCount(long* count) {
    if (!count) {
        return E_POINTER;
    }
    const auto namer = Namer();
    *count = namer ? long(namer->NamesState(*m_disc).candidates.size()) : 0;
    return S_OK;
}

HRESULT CCdPlaylist::getCandidateInfo(long index, BSTR attribute, BSTR* value) {
    if (!value) {
        return E_POINTER;
    }
    *value = nullptr;
    const auto namer = Namer();
    // The state is copied on each call, so the index is checked against the candidates as they are
    // now. With no namer, every index is out of range.
    const QList<DiscCandidate> candidates =
        namer ? namer->NamesState(*m_disc).candidates : QList<DiscCandidate>{};
    if (index < 0 || index >= candidates.size()) {
        return E_INVALIDARG;
    }
    return ReturnText(CandidateInfo(candidates[index], BstrToQString(attribute)), value);
}

HRESULT CCdPlaylist::get_chosenCandidate(long* index) {
    if (!index) {
        return E_POINTER;
    }
    const auto namer = Namer();
    *index = namer ? namer->NamesState(*m_disc).chosen : -1;
    return S_OK;
}

HRESULT CCdPlaylist::get_namesOrigin(long* origin) {
    if (!origin) {
        return E_POINTER;
    }
    const auto namer = Namer();
    *origin = namer ? namer->NamesOrigin(*m_disc) : long(onoNone);
    return S_OK;
}

HRESULT CCdPlaylist::get_lookupState(long* state) {
    if (!state) {
        return E_POINTER;
    }
    const auto namer = Namer();
    *state = namer ? namer->NamesState(*m_disc).lookup : long(olsNone);
    return S_OK;
}

HRESULT CCdPlaylist::chooseCandidate(long index) {
    if (Fails("chooseCandidate")) {
        return E_FAIL;
    }
    const auto namer = Namer();
    // With no namer this fails with E_FAIL; otherwise the namer's result is returned as it is.
    return namer ? namer->Choose(m_disc, int(index)) : E_FAIL;
}

HRESULT CCdPlaylist::lookUpAgain() {
    if (Fails("lookUpAgain")) {
        return E_FAIL;
    }
    const auto namer = Namer();
    return namer ? namer->LookUpAgain(m_disc) : E_FAIL;
}

HRESULT CCdPlaylist::get_submissionURL(BSTR* url) {
    const auto namer = Namer();
    // An empty drive or no namer gives empty text.
    return ReturnText(namer && m_disc->HasDisc() ? namer->SubmissionUrl(*m_disc) : QString(), url);
}

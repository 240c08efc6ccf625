// The rip: the tags written onto the tracks before it, the rip started through the player and
// followed in the progress window until the library holds the whole disc, and the disc's rips in
// the library with their tags after it.

#include "source/CDROMAcc.h"

#include "drive/PlayerContext.h"
#include "platform/com/ComBSTR.h"
#include "platform/messages/MessageLoop.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "source/EarlierRips.h"
#include "source/MediaInfo.h"

#include <vector>

namespace {
// How long the full bar stays up before the progress window closes.
constexpr DWORD kFinalPauseMs = 1000;
const QString kDots = QStringLiteral("..........");

bool RippedWithoutData(IWMPMedia* item) {
    QString size;
    media_info::Read(item, QStringLiteral("FileSize"), &size);
    return media_info::Decimal(size) <= 0;
}
} // namespace

int CCDROMAcc::StartRip() {
    if (GetState() != 2) {
        return -1;
    }
    m_lastCheckedTrack = -1;
    // The disc is read once more: a disc swapped or taken out since it was listed is not ripped.
    if (!OpenDisc(false) || m_trackCount <= 0) {
        return -1;
    }
    const int whole = m_trackCount * 100;
    const int r = RipProgress(0);
    if (r == whole || r < 0) {
        return r; // everything is in the library already, or the rip could not be followed
    }
    if (PlayerContext().MajorVersion() >= 11) {
        ComPtr<IWMPCdromRip> rip;
        const ComPtr<IWMPCdrom> cdrom = SelectedCdrom();
        if (cdrom && SUCCEEDED(cdrom.As(&rip)) && rip && SUCCEEDED(rip->startRip())) {
            return 0;
        }
    }
    // Player 10's way, and the way left when the drive's own rip fails.
    const ComPtr<IWMPPlayer4> player(PlayerContext().Player());
    ComPtr<IWMPPlayerServices> services;
    const CComBSTR task(QStringLiteral("CopyFromCD?AutoCopy:%1").arg(m_driveIndex));
    if (player && SUCCEEDED(player.As(&services)) && services && SUCCEEDED(services->setTaskPane(task))) {
        return 0;
    }
    CloseProgress(); // no rip to follow
    return -1;
}

ComPtr<IWMPMedia> CCDROMAcc::AlbumItemOfTrack(IWMPPlaylist* album, int trackNumber) const {
    const long count = media_info::Count(album);
    for (long i = 0; i < count; ++i) {
        ComPtr<IWMPMedia> item = media_info::Item(album, i);
        if (item && media_info::TrackNumberOf(item.Get()) == trackNumber) {
            return item;
        }
    }
    return nullptr;
}

int CCDROMAcc::CheckRippedSizes(IWMPPlaylist* album) {
    const long count = media_info::Count(album);
    for (long i = 0; i < count; ++i) {
        const ComPtr<IWMPMedia> item = media_info::Item(album, i);
        if (!item || RippedWithoutData(item.Get())) {
            return -2;
        }
    }
    return m_trackCount * 100;
}

int CCDROMAcc::RipProgress(int value) {
    if (GetState() != 2) {
        return -1;
    }
    const QString head = LoadString(IDS_RIP_PROGRESS_HEAD);
    const QString preparing = LoadString(IDS_RIP_PREPARING);
    const int whole = m_trackCount * 100;
    const ComPtr<IWMPPlaylist> album = m_trackCount > 0 ? FindAlbumInLibrary(false) : nullptr;
    if (!album) {
        if (IsProgressShown()) {
            Sleep(kFinalPauseMs);
        }
        CloseProgress();
        return -1;
    }
    if (media_info::Count(album.Get()) == m_trackCount) {
        if (IsProgressShown()) {
            SetProgressPos(whole);
            Sleep(kFinalPauseMs);
        }
        CloseProgress();
        // The whole disc is in: the last track is not looked at by any progress report, so each
        // track's file is checked here before the rip counts as done.
        return CheckRippedSizes(album.Get());
    }
    if (value == 0) {
        if (!IsProgressShown()) {
            OpenProgress(true); // a rip cannot be cancelled from the progress window
            if (IProgressView* progress = Progress()) {
                progress->SetMessage(preparing);
                progress->SetRange(0, whole);
                progress->SetPos(0);
                progress->EnableWindow(true);
                progress->PumpPending();
            }
        }
        return 0;
    }
    if (IsProgressShown() && value != whole) {
        const QString text = QStringLiteral("%1(%2/%3)%4")
                                 .arg(head)
                                 .arg(value / 100 + 1)
                                 .arg(m_trackCount)
                                 .arg(kDots.left((value % 100) / 10));
        if (IProgressView* progress = Progress()) {
            progress->SetMessage(text);
        }
        SetProgressPos(value);
    }
    if (value == whole && IsProgressShown()) {
        Sleep(kFinalPauseMs);
        CloseProgress();
    }
    // The track before the one reported has its file by now: one without data fails the rip.
    const int track = value / 100;
    if (track > 0 && track != m_lastCheckedTrack) {
        // Found by its track number; a track still being written is looked at on a later report.
        if (const ComPtr<IWMPMedia> item = AlbumItemOfTrack(album.Get(), track)) {
            m_lastCheckedTrack = track;
            if (RippedWithoutData(item.Get())) {
                return -2;
            }
        }
    }
    return value;
}

void CCDROMAcc::StopOrEject(bool eject) {
    const ComPtr<IWMPCdrom> cdrom = SelectedCdrom();
    if (!cdrom) {
        return;
    }
    if (eject) {
        cdrom->eject();
        return;
    }
    if (PlayerContext().MajorVersion() >= 11) {
        ComPtr<IWMPCdromRip> rip;
        if (SUCCEEDED(cdrom.As(&rip)) && rip) {
            rip->stopRip();
        }
    }
}

WMPRipState CCDROMAcc::RipState() const {
    const ComPtr<IWMPCdrom> cdrom = SelectedCdrom();
    if (!cdrom) {
        return wmprsStopped; // the drive has gone, and no rip of it runs
    }
    ComPtr<IWMPCdromRip> rip;
    WMPRipState state = wmprsUnknown;
    if (FAILED(cdrom.As(&rip)) || !rip || FAILED(rip->get_ripState(&state))) {
        return wmprsUnknown;
    }
    return state;
}

ComPtr<IWMPPlaylist> CCDROMAcc::DriveTracks() const {
    const ComPtr<IWMPCdrom> cdrom = SelectedCdrom();
    ComPtr<IWMPPlaylist> tracks;
    if (!cdrom || FAILED(cdrom->get_playlist(&tracks))) {
        return nullptr;
    }
    return tracks;
}

namespace {
const QString kNoArtist = QStringLiteral("アーティスト情報なし");
const QString kNoArtistHalfWidth = QStringLiteral("ｱｰﾃｨｽﾄ情報なし");
const QString kNoInfo = QStringLiteral("情報なし");

// The items of a playlist as they stand now; a library query changes under writes to its items.
std::vector<ComPtr<IWMPMedia>> ItemsOf(IWMPPlaylist* list) {
    std::vector<ComPtr<IWMPMedia>> items;
    const long count = media_info::Count(list);
    for (long i = 0; i < count; ++i) {
        if (ComPtr<IWMPMedia> item = media_info::Item(list, i)) {
            items.push_back(std::move(item));
        }
    }
    return items;
}

// An empty artist, or the player's own "no artist" text, becomes the text the card shows for it.
bool FillArtist(IWMPMedia* item, const QString& attribute) {
    QString artist;
    if (!media_info::Read(item, attribute, &artist)) {
        return false;
    }
    if (artist.isEmpty() || artist == kNoArtist) {
        return media_info::Write(item, attribute, kNoArtistHalfWidth);
    }
    return true;
}
} // namespace

bool CCDROMAcc::IsChosen(int trackNumber) const {
    return m_trackList && m_selection.IsChosen(trackNumber);
}

HRESULT CCDROMAcc::SelectForRip(int position, bool selected) {
    ComPtr<IWMPMedia> item;
    if (const HRESULT hr = GetCdItem(position, &item); FAILED(hr)) {
        return hr;
    }
    return item->setItemInfo(CComBSTR(QStringLiteral("SelectedForRip")),
                             CComBSTR(selected ? QStringLiteral("True") : QStringLiteral("False")));
}

ComPtr<IWMPPlaylist> CCDROMAcc::FindAlbumInLibrary(bool checkedOnly) {
    m_albumPlaylist = nullptr;
    IWMPMediaCollection* library = PlayerContext().Library();
    QString toc;
    if (!media_info::Read(m_cdPlaylist.Get(), QStringLiteral("TOC"), &toc)) {
        return nullptr;
    }
    ComPtr<IWMPPlaylist> album;
    if (!toc.isEmpty() && library &&
        FAILED(library->getByAttribute(CComBSTR(QStringLiteral("TOC")), CComBSTR(toc), &album))) {
        album = nullptr;
    }
    if (!album) {
        QString name;
        media_info::Read(m_cdPlaylist.Get(), QStringLiteral("name"), &name);
        // An empty drive has no album, whatever the library holds under the player's name for it.
        if (name.isEmpty() || name == kNoDiscName || !library ||
            FAILED(library->getByAlbum(CComBSTR(name), &album)) || !album) {
            return nullptr;
        }
    }
    // While a job runs only its own rips count: an entry the set-aside left in the library is the
    // user's file, and would end the rip early, make it look stalled, or go to the card in place
    // of a track.
    const bool jobKnown = m_setAside.Job().has_value();
    if (checkedOnly || jobKnown) {
        const CEarlierRips rips(m_setAside, nullptr, nullptr);
        for (long i = media_info::Count(album.Get()) - 1; i >= 0; --i) {
            const ComPtr<IWMPMedia> item = media_info::Item(album.Get(), i);
            if (!item) {
                continue;
            }
            // Each rip is matched to its track by its track number, never by its place in the
            // album: a track that is missing or came in late would shift every place after it.
            const bool unchosen = checkedOnly && !IsChosen(int(media_info::TrackNumberOf(item.Get())));
            const bool usersEntry = jobKnown && !rips.MayBeJobRip(CEarlierRips::SourcePath(item.Get()));
            if (!unchosen && !usersEntry) {
                continue;
            }
            if (FAILED(album->removeItem(item.Get())) && FAILED(album->removeItem(item.Get()))) {
                return nullptr; // a track the user did not choose, or a file of theirs, would go to the card
            }
        }
    }
    m_albumPlaylist = album;
    return album;
}

int CCDROMAcc::AlbumCount() const {
    return int(std::max(0L, media_info::Count(m_albumPlaylist.Get())));
}

bool CCDROMAcc::CheckAlbumOrder() {
    const ComPtr<IWMPPlaylist> album = FindAlbumInLibrary(false);
    if (!album) {
        return false;
    }
    const long count = media_info::Count(album.Get());
    long previous = 0;
    for (long i = 0; i < count; ++i) {
        const long track = media_info::TrackNumberOf(media_info::Item(album.Get(), i).Get());
        if (track <= 0 || track <= previous) {
            return false;
        }
        previous = track;
    }
    return count >= 0;
}

bool CCDROMAcc::PrepareTrackTags(int model) {
    const bool numberTracks = model == 1 || model == 2;
    const bool fillArtist = numberTracks;
    // Held for the whole run: each rename is reported at once, and the main window may open the
    // disc and refill the list before the next track is reached.
    const ComPtr<IWMPPlaylist> playlist = m_cdPlaylist;
    const int count = m_trackCount;
    if (count <= 0 || !playlist) {
        return false;
    }
    const int digits = numberTracks ? int(QString::number(count).size()) : 1;
    QString albumTitle = GetAlbumTitle();
    albumTitle.replace(QLatin1Char('/'), QLatin1Char('-'));
    albumTitle.replace(QLatin1Char(':'), QLatin1Char('-'));
    albumTitle.replace(kNoAlbumName, kNoInfo);
    for (int p = 0; p < count; ++p) {
        const ComPtr<IWMPMedia> item = media_info::Item(playlist.Get(), p);
        QString album;
        if (!item || !media_info::Read(item.Get(), QStringLiteral("Album"), &album)) {
            return false;
        }
        if ((album.isEmpty() || album.contains(kNoAlbumName)) &&
            !media_info::Write(item.Get(), QStringLiteral("WM/AlbumTitle"), albumTitle)) {
            return false;
        }
        if (!FillArtist(item.Get(), QStringLiteral("WM/AlbumArtist")) ||
            (fillArtist && !FillArtist(item.Get(), QStringLiteral("Artist")))) {
            return false;
        }
        if (numberTracks) {
            // "01 Intro": a title counts as numbered only with the number and a blank in front,
            // so a title such as "1999" on a nine-track disc is numbered too.
            const QString prefix = QStringLiteral("%1 ").arg(p + 1, digits, 10, QLatin1Char('0'));
            QString name;
            if (!media_info::ReadName(item.Get(), &name)) {
                return false;
            }
            if (!name.startsWith(prefix) && !media_info::WriteName(item.Get(), prefix + name)) {
                return false;
            }
        }
    }
    return true;
}

bool CCDROMAcc::CopyTagsToLibrary() {
    const ComPtr<IWMPPlaylist> album = FindAlbumInLibrary(false);
    IWMPPlayer4* player = PlayerContext().Player();
    IWMPMediaCollection* library = PlayerContext().Library();
    if (!album || !player || !library) {
        return false;
    }
    const ComPtr<IWMPPlayer4> keepPlayer(player);
    const ComPtr<IWMPMediaCollection> keepLibrary(library);
    // Only the job's own rips take the disc's tags: an entry the set-aside left in the library is
    // the user's file, and its tags stay as they are.
    const bool jobKnown = m_setAside.Job().has_value();
    const CEarlierRips rips(m_setAside, player, library);
    for (const ComPtr<IWMPMedia>& ripped : ItemsOf(album.Get())) {
        const long track = media_info::TrackNumberOf(ripped.Get());
        if (track <= 0) {
            continue;
        }
        CComBSTR path;
        ComPtr<IWMPMedia> file;
        ComPtr<IWMPMedia> cdItem;
        if (FAILED(ripped->get_sourceURL(&path)) || path.IsEmpty() || FAILED(player->newMedia(path, &file)) ||
            !file || FAILED(GetCdItem(int(track) - 1, &cdItem)) ||
            (jobKnown && !rips.IsJobRip(path.ToQString()))) {
            continue;
        }
        bool changed = false;
        QString fromLibrary;
        QString fromCd;
        if (media_info::ReadName(ripped.Get(), &fromLibrary) && media_info::ReadName(cdItem.Get(), &fromCd) &&
            fromLibrary != fromCd) {
            media_info::WriteName(ripped.Get(), fromCd);
            media_info::WriteName(file.Get(), fromCd);
            changed = true;
        }
        for (const QString& attribute :
             {QStringLiteral("Artist"), QStringLiteral("WM/AlbumArtist"), QStringLiteral("WM/AlbumTitle")}) {
            if (media_info::Read(ripped.Get(), attribute, &fromLibrary) &&
                media_info::Read(cdItem.Get(), attribute, &fromCd) && fromLibrary != fromCd) {
                media_info::Write(ripped.Get(), attribute, fromCd);
                media_info::Write(file.Get(), attribute, fromCd);
                changed = true;
            }
        }
        if (changed) {
            ComPtr<IWMPMedia> added;
            library->add(path, &added);
        }
    }
    return true;
}

bool CCDROMAcc::TakeAlbumSnapshot() {
    m_snapshot = m_albumPlaylist;
    return true;
}

/*
 * Completes a disc's names in steps: NamesItself skips any lookup when the disc names its album
 * and every audio track; otherwise Fill takes a cached answer or asks the lookup thread and hands
 * the result to the cache, and FillIn copies only what is still empty.
 */
#include "tools/rip/RipNameLookup.h"

#include "mediaengine/core/lookup/DiscIds.h"
#include "mediaengine/core/lookup/DiscNameCache.h"
#include "mediaengine/core/lookup/LookupThread.h"

#include <QFileInfo>

namespace {

// Data tracks are ignored, so an untitled data track alone never triggers a lookup.
bool NamesItself(const DiscInfo& disc) {
    if (disc.album.isEmpty()) {
        return false;
    }
    for (const DiscTrack& track : disc.tracks) {
        if (track.audio && track.title.isEmpty()) {
            return false;
        }
    }
    return true;
}

void FillIn(DiscInfo* disc, const DiscNames& names) {
    // Kept from before the fill: track artists from the answer are taken only when the disc itself
    // had no artist, even after albumArtist has filled it.
    const QString discArtist = disc->artist;
    if (disc->album.isEmpty()) {
        disc->album = names.album;
    }
    if (disc->artist.isEmpty()) {
        disc->artist = names.albumArtist;
    }
    // Counts audio tracks only, so with data, audio, audio the answers 0 and 1 go to the second
    // and third tracks; surplus answers are ignored and surplus tracks stay untitled.
    int position = 0;
    for (DiscTrack& track : disc->tracks) {
        if (!track.audio || position >= names.tracks.size()) {
            continue;
        }
        const TrackNames& found = names.tracks[position++];
        if (track.title.isEmpty()) {
            track.title = found.title;
        }
        if (track.artist.isEmpty() && discArtist.isEmpty()) {
            track.artist = found.artist;
        }
    }
}

} // namespace

QString CRipNameLookup::Fill(DiscInfo* disc, bool online, const QString& cacheFile,
                             const LookupSettings& settings) {
    if (NamesItself(*disc)) {
        return QStringLiteral("names: from the disc");
    }
    const DiscIds ids = DiscIds::Of(*disc);
    if (!ids.IsValid()) {
        return QStringLiteral("names: from the disc (no disc id)");
    }
    CDiscNameCache cache;
    if (QFileInfo::exists(cacheFile)) {
        cache.Open(cacheFile);
    }
    const std::optional<CDiscNameCache::Entry> cached = cache.Find(ids.musicBrainz);
    // A cached not-found answer ends here, before the online checks, so nothing is asked.
    if (cached && !cached->found) {
        return QStringLiteral("names: from the disc (not found when last asked, less than a day ago)");
    }
    // A cached answer due to be asked again is asked again when it may be; it stands otherwise.
    const bool refresh = cached && cached->stale && online && LookupSettings::OnlineAllowed();
    if (cached && !refresh) {
        FillIn(disc, cached->names);
        return QStringLiteral("names: from the cache (%1)").arg(cached->names.source);
    }
    if (!online) {
        return QStringLiteral("names: from the disc (--no-lookup)");
    }
    if (!LookupSettings::OnlineAllowed()) {
        return QStringLiteral("names: from the disc (the player's preferences keep it offline)");
    }
    const LookupResult result = CLookupThread::LookupAndWait(ids, settings, ReleasePreference::FromLocale());
    cache.Store(ids.musicBrainz, result);
    // A refresh whose answer is not Found keeps the older cached names rather than falling back to
    // the disc.
    if (cached && result.outcome != LookupResult::Outcome::Found) {
        FillIn(disc, cached->names);
        return QStringLiteral("names: from the cache (%1; asked again: %2)")
            .arg(cached->names.source, result.log);
    }
    switch (result.outcome) {
    case LookupResult::Outcome::Found:
        FillIn(disc, result.names);
        return QStringLiteral("names: from %1").arg(result.names.source);
    case LookupResult::Outcome::NotFound:
        return QStringLiteral("names: from the disc (%1 not found: %2)").arg(ids.musicBrainz, result.log);
    // Falls through to the no-answer line after the switch.
    case LookupResult::Outcome::Failed:
        break;
    }
    return QStringLiteral("names: from the disc (no answer: %1)").arg(result.log);
}

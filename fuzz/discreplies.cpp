// The answers of the disc metadata services: MusicBrainz's JSON, a CDDB server's query and read
// replies, and the forms the engine keeps them in (the cache's names and candidates, the user's
// choice). Every input goes to every parser.
#include "fuzz/support/FuzzScratch.h"
#include "mediaengine/core/lookup/CddbReply.h"
#include "mediaengine/core/lookup/DiscChoiceStore.h"
#include "mediaengine/core/lookup/DiscIds.h"
#include "mediaengine/core/lookup/MusicBrainzReply.h"

#include <QRegularExpression>

namespace {

// Every name kept or shown must pass three rules: no longer than DiscNames::kMaxLength,
// well-formed UTF-16 with no unpaired surrogate, and no character of the Unicode category Cc.
void CheckName(const QString& text) {
    CFuzzScratch::Check(text.size() <= DiscNames::kMaxLength, "a name longer than the limit");
    CFuzzScratch::Check(text.isValidUtf16(), "a name in broken UTF-16");
    for (QChar c : text) {
        CFuzzScratch::Check(c.category() != QChar::Other_Control, "a control character in a name");
    }
}

// A negative trackCount skips the count rule. It is used for names read from the cache or the
// user's choice, where no disc says how many tracks there are; the album, album artist and each
// track's title and artist still go through CheckName.
void CheckNames(const DiscNames& names, int trackCount) {
    CFuzzScratch::Check(trackCount < 0 || names.tracks.size() == trackCount,
                        "names for another number of tracks");
    CheckName(names.album);
    CheckName(names.albumArtist);
    for (const TrackNames& track : names.tracks) {
        CheckName(track.title);
        CheckName(track.artist);
    }
}

// Discs of 1, 3 and 12 audio tracks, two seconds of lead-in, three minutes a track.
const QList<DiscIds>& Discs() {
    // Built once, on the first call. Track i starts at sector i * 13500 and lasts 13500 sectors,
    // which is 180 seconds at 75 sectors a second; the 12-track disc's audio ends at sector
    // 162000.
    static const QList<DiscIds> discs = [] {
        QList<DiscIds> list;
        for (const int count : {1, 3, 12}) {
            DiscInfo info;
            for (int i = 0; i < count; ++i) {
                DiscTrack track;
                track.number = i + 1;
                track.firstSector = i * 13500;
                track.sectorCount = 13500;
                info.tracks.append(track);
            }
            list << DiscIds::Of(info);
        }
        return list;
    }();
    return discs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CFuzzScratch::Get();
    const QByteArray bytes = CFuzzScratch::Bytes(data, size);
    // Each input is read as a reply about each of the three discs, so a parser that relies on a
    // track count must hold for 1, 3 and 12.
    for (const DiscIds& disc : Discs()) {
        const int count = disc.TrackCount();
        for (const bool byId : {false, true}) {
            const MusicBrainzReply reply = MusicBrainzReply::Parse(bytes, disc, byId, {"JP", "Jpan"});
            // A Found or Stub reply must carry at least one candidate, and its own names must
            // equal the first candidate's.
            if (reply.outcome == MusicBrainzReply::Outcome::Found ||
                reply.outcome == MusicBrainzReply::Outcome::Stub) {
                CFuzzScratch::Check(!reply.candidates.isEmpty() &&
                                        reply.names == reply.candidates.first().names,
                                    "names that are not the first candidate's");
                for (const DiscCandidate& candidate : reply.candidates) {
                    CheckNames(candidate.names, count);
                }
            }
        }
        // An enhanced CD's entry may count its data track too.
        const CddbReply entry = CddbReply::ParseEntry(bytes, count, count + 1);
        // The entry may list count + 1 tracks, yet a Found entry must give names for exactly
        // count. For the 3-track disc, an entry of 4 titles has to come out with 3.
        if (entry.outcome == CddbReply::Outcome::Found) {
            CheckNames(entry.names, count);
            // Fits gets the disc's offsets and its lead-out in seconds (sectors / 75); its answer
            // is not checked, only that the call returns.
            entry.Fits(disc.offsets, disc.leadOut / 75, nullptr);
        }
    }
    static const QRegularExpression safe(QStringLiteral("^[a-z]+/[0-9a-f]{8}$"));
    const CddbReply query = CddbReply::ParseQuery(bytes);
    CFuzzScratch::Check(query.outcome != CddbReply::Outcome::Found || !query.matches.isEmpty(),
                        "found without a match");
    for (const CddbMatch& match : query.matches) {
        // category/discId must be lowercase letters, a slash and eight lowercase hex digits.
        // "rock/0a1b2c3d" passes, while an uppercase letter, a space or a line break in either
        // part fails.
        CFuzzScratch::Check(safe.match(match.category + QLatin1Char('/') + match.discId).hasMatch(),
                            "a match that cannot go into a read command as it is");
    }
    if (const std::optional<DiscNames> cached = DiscNames::FromJson(bytes)) {
        CheckNames(*cached, -1);
    }
    if (const std::optional<DiscChoice> choice = DiscChoice::FromJson(bytes)) {
        CheckName(choice->album);
        if (choice->candidate) {
            CheckNames(choice->candidate->names, -1);
            CheckName(choice->candidate->id);
            CFuzzScratch::Check(choice->candidate->discNumber >= 0 && choice->candidate->discNumber <= 99,
                                "a disc number out of range");
            // Only a choice with a candidate is written back and read again, and the round trip
            // must give a value equal to the one parsed.
            const std::optional<DiscChoice> again = DiscChoice::FromJson(choice->ToJson());
            CFuzzScratch::Check(again == choice, "a choice that does not read back as it was kept");
        }
    }
    return 0;
}

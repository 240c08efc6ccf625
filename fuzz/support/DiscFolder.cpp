/*
 * Builds one shared scratch folder of disc images and side files on first use, then opens an image
 * with CDiscReader and checks the disc it reports. OpenAndRead writes the given bytes into the
 * scratch area and passes the written path to OpenAndReadPath. OpenAndReadPath checks the track
 * layout, reads a few sectors at each audio track's start and end, and checks the lookup ids built
 * from the layout. Last, it tries one read just past the last track.
 */
#include "fuzz/support/DiscFolder.h"

#include "fuzz/support/FuzzScratch.h"
#include "mediaengine/core/disc/DiscReader.h"
#include "mediaengine/core/lookup/DiscIds.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

namespace {

constexpr int kSectorBytes = 2352;
constexpr int kSectors = 9;
constexpr int kMaxReadSectors = 4;

// Sectors of a recognisable pattern, so a read that takes the wrong bytes still has something to take.
QByteArray Audio(int sectors) {
    // Every byte is (i * 7) & 0xFF counted from the start of the buffer, so the pattern runs
    // across sector borders: sector 1 starts with the byte 80, and sector 2 with 160.
    QByteArray pcm(qsizetype(sectors) * kSectorBytes, Qt::Uninitialized);
    for (qsizetype i = 0; i < pcm.size(); ++i) {
        pcm[i] = char((i * 7) & 0xFF);
    }
    return pcm;
}

QByteArray Wave(int sectors) {
    const QByteArray pcm = Audio(sectors);
    QByteArray wav(
        "RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0\x44\xAC\0\0\x10\xB1\x02\0\x04\0\x10\0data\0\0\0\0", 44);
    // Only the two size fields of the fixed 44-byte header are filled in. For Wave(4), with 9408
    // bytes of samples, the field at offset 4 gets 36 + 9408 = 9444 and the one at offset 40 gets
    // 9408.
    qToLittleEndian<quint32>(quint32(36 + pcm.size()), wav.data() + 4);
    qToLittleEndian<quint32>(quint32(pcm.size()), wav.data() + 40);
    return wav + pcm;
}

} // namespace

CDiscFolder::CDiscFolder() {
    const CFuzzScratch& scratch = CFuzzScratch::Get();
    scratch.Write(QStringLiteral("disc.bin"), Audio(kSectors));
    scratch.Write(QStringLiteral("disc.raw"), Audio(kSectors));
    scratch.Write(QStringLiteral("disc-01.wav"), Wave(4));
    scratch.Write(QStringLiteral("disc-02.wav"), Wave(2));
    QFile cdText(QStringLiteral(OLLIVANE_FUZZ_DIR "/corpus/cdtext/two-blocks.cdt"));
    CFuzzScratch::Check(cdText.open(QIODevice::ReadOnly), "the CD-Text seed is missing");
    scratch.Write(QStringLiteral("disc.cdt"), cdText.readAll());
    QDir(scratch.Path(QString())).mkpath(QStringLiteral("sub"));
    scratch.Write(QStringLiteral("sub/track.bin"), Audio(2));
}

const CDiscFolder& CDiscFolder::Get() {
    static const CDiscFolder folder;
    return folder;
}

void CDiscFolder::OpenAndRead(const QString& name, const QByteArray& bytes) const {
    OpenAndReadPath(CFuzzScratch::Get().Write(name, bytes));
}

void CDiscFolder::OpenAndReadPath(const QString& path) {
    QString error;
    const std::unique_ptr<CDiscReader> reader = CDiscReader::Open(path, &error);
    if (!reader) {
        CFuzzScratch::Check(!error.isEmpty(), "a disc refused without a reason");
        return;
    }
    const DiscInfo& info = reader->Info();
    CFuzzScratch::Check(!info.tracks.isEmpty() && info.tracks.size() <= 99,
                        "a disc of no or too many tracks");
    int previousEnd = 0;
    for (const DiscTrack& track : info.tracks) {
        CFuzzScratch::Check(track.firstSector >= previousEnd && track.sectorCount >= 0,
                            "tracks that overlap or run backwards");
        // previousEnd moves before the reads, so inside the loop it is this track's own end; data
        // tracks still advance it.
        previousEnd = track.firstSector + track.sectorCount;
        if (!track.audio) {
            continue;
        }
        // Each audio track gets two reads: its first sectors and its last kMaxReadSectors. For a
        // 2-sector track at sector 100, count is 2, and the second start, 102 - 4 = 98, lies
        // before the track and is skipped.
        for (const int first : {track.firstSector, previousEnd - kMaxReadSectors}) {
            const int count = qMin(kMaxReadSectors, track.sectorCount);
            if (first < track.firstSector || count <= 0) {
                continue;
            }
            QByteArray pcm;
            if (reader->ReadSectors(first, count, &pcm)) {
                CFuzzScratch::Check(pcm.size() == qsizetype(count) * kSectorBytes,
                                    "a read of the wrong length");
            } else {
                CFuzzScratch::Check(!reader->LastReadError().isEmpty(), "a read failed without a reason");
            }
        }
    }
    // The ids the lookup asks with: libdiscid takes any layout the reader lets through.
    const DiscIds ids = DiscIds::Of(info);
    CFuzzScratch::Check(!ids.IsValid() || (ids.cddbTrackCount == info.tracks.size() &&
                                           ids.cddbOffsets.size() == info.tracks.size() &&
                                           ids.TrackCount() <= info.tracks.size()),
                        "disc ids that do not match the disc");
    // Beyond the disc: refused, never read.
    QByteArray pcm;
    // previousEnd is now the last track's end, the first sector past the disc.
    CFuzzScratch::Check(!reader->ReadSectors(previousEnd, 1, &pcm), "a read past the last track");
}

/*
 * Turns a parsed cdrdao TOC into a readable disc. Open builds a reader and has Lay walk every
 * track's sources, opening each audio file once through OpenFile and measuring it with
 * SourceLength. Lay records where each stretch of file audio lands on the disc as a Segment, pads
 * each track to whole sectors and fills the DiscInfo with track starts, lengths and text.
 * ReadSectors later zero-fills the requested span and copies in the part of each overlapping
 * segment, so anything no segment covers reads as silence. The opened files stay in m_files for
 * the reader's lifetime.
 */
#include "mediaengine/core/disc/TocImageReader.h"

#include "mediaengine/core/disc/RawAudioFile.h"

#include <QFileInfo>
#include <cstring>

namespace {
constexpr int kSectorBytes = 2352;
constexpr int kFrameBytes = 4;
// 2352 / 4 gives 588 frames of 16-bit stereo per audio sector.
constexpr int kFramesPerSector = kSectorBytes / kFrameBytes;
// The last address a disc can have is 99:59:74, counted from before the two seconds of lead-in.
constexpr qint64 kMaxDiscSectors = (99 * 60 + 59) * 75 + 74 + 1 - 150;

// Rounds up for non-negative values: CeilDiv(589, 588) is 2 and CeilDiv(0, 588) is 0.
qint64 CeilDiv(qint64 value, qint64 by) {
    return (value + by - 1) / by;
}
} // namespace

std::unique_ptr<CDiscReader> CTocImageReader::Open(const CCdrdaoToc& toc, QString* error) {
    std::unique_ptr<CTocImageReader> reader(new CTocImageReader());
    // On failure the partly built reader is dropped, together with every file it had opened.
    if (!reader->Lay(toc, error)) {
        return nullptr;
    }
    return reader;
}

int CTocImageReader::OpenFile(const CCdrdaoToc& toc, const CCdrdaoToc::Source& source, QString* error) {
    // Keyed by path and header bytes, so a file named by several statements shares one decoder,
    // while the same path with another header size gets its own.
    const QPair<QString, qint64> key(source.path, source.headerBytes);
    if (m_fileIndex.contains(key)) {
        return m_fileIndex.value(key);
    }
    QString reason;
    std::unique_ptr<CImageAudioFile> file;
    if (source.wave) {
        file = CImageAudioFile::Open(source.path, CCueSheet::FileType::Wave, source.name, &reason);
    } else {
        // cdrdao keeps raw audio big-endian, as its manual says.
        auto raw = std::make_unique<CRawAudioFile>(source.path, true, source.name, source.headerBytes);
        if (raw->Open(&reason)) {
            file = std::move(raw);
        }
    }
    // The open failure's reason is tied to the source's line in the TOC through toc.At.
    if (!file) {
        *error = toc.At(source.line, reason);
        return -1;
    }
    m_files.push_back(std::move(file));
    // The index stored is the file's position in m_files, and segments refer to files by that
    // position.
    m_fileIndex.insert(key, int(m_files.size()) - 1);
    return int(m_files.size()) - 1;
}

qint64 CTocImageReader::SourceLength(const CCdrdaoToc& toc, const CCdrdaoToc::Track& track,
                                     const CCdrdaoToc::Source& source, int* file, QString* error) {
    *file = -1;
    // Silence leaves file at -1, so Lay lays no segment for it and ReadSectors leaves those frames
    // as zeros.
    if (source.kind == CCdrdaoToc::SourceKind::Silence) {
        return source.length;
    }
    qint64 available = 0;
    if (track.audio) {
        *file = OpenFile(toc, source, error);
        if (*file < 0) {
            return -1;
        }
        // Audio is counted in frames: what the file holds past the source's start.
        available = m_files[size_t(*file)]->Frames() - source.start;
    } else {
        // A data track is listed, never read: only its length counts.
        available = QFileInfo(source.path).size() - source.headerBytes - source.start;
    }
    // A negative length means up to the file's end: with 10000 frames in the file and a start of
    // 4000, the length is 6000.
    const qint64 length = source.length < 0 ? available : source.length;
    // Also rejects a start at or past the end of the file, even when the length asked for is zero.
    if (available <= 0 || length > available) {
        *error = toc.At(
            source.line,
            QStringLiteral("%1 is shorter than the audio taken from it; the file is short").arg(source.name));
        return -1;
    }
    return length;
}

bool CTocImageReader::Lay(const CCdrdaoToc& toc, QString* error) {
    qint64 discSectors = 0;
    for (const CCdrdaoToc::Track& track : toc.Tracks()) {
        // Audio tracks count frames and data tracks count bytes, so every sector sum below works
        // in the track's own unit.
        const qint64 unitsPerSector = track.audio ? kFramesPerSector : track.blockBytes;
        qint64 units = 0;
        // An explicit START gives the pregap in sectors; when startAfterSources names a source
        // position, the pregap is recomputed at that point instead.
        qint64 pregap = track.startSectors;
        for (int i = 0; i < track.sources.size(); ++i) {
            const CCdrdaoToc::Source& source = track.sources[i];
            if (track.startAfterSources == i) {
                // A START before source i makes the pregap everything laid so far, rounded up:
                // 1000 frames give 2 sectors.
                pregap = CeilDiv(units, unitsPerSector);
            }
            int file = -1;
            const qint64 length = SourceLength(toc, track, source, &file, error);
            if (length < 0) {
                return false;
            }
            // Checks the running total as if the track ended here, so the error names the source
            // that crosses the limit; kMaxDiscSectors works out to 449850.
            if (discSectors + CeilDiv(units + length, unitsPerSector) > kMaxDiscSectors) {
                *error = toc.At(source.line,
                                QStringLiteral("this makes the disc longer than a CD can be (99:59:74)"));
                return false;
            }
            // Data-track sources and silence keep file at -1 and get no segment; the disc position
            // is the track's first frame plus the frames already laid in it.
            if (file >= 0 && length > 0) {
                m_segments.push_back(
                    Segment{discSectors * kFramesPerSector + units, length, file, source.start});
            }
            units += length;
        }
        // START placed after the last source.
        if (track.startAfterSources == track.sources.size()) {
            pregap = CeilDiv(units, unitsPerSector);
        }
        // A last partial sector counts as whole, so the next track starts on a sector boundary and
        // the rest of this one reads as zeros.
        const qint64 sectors = CeilDiv(units, unitsPerSector);
        pregap = qMax<qint64>(0, pregap);
        // At least one sector must follow the pregap; an empty track also fails here, since 0 >=
        // 0.
        if (pregap >= sectors) {
            *error = toc.At(track.startLine != 0 ? track.startLine : track.line,
                            sectors == 0
                                ? QStringLiteral("track %1 holds no sectors").arg(track.number)
                                : QStringLiteral("track %1 holds nothing after its START").arg(track.number));
            return false;
        }
        DiscTrack disc;
        disc.number = track.number;
        disc.audio = track.audio;
        // firstSector is where the track proper begins, after its pregap.
        disc.firstSector = int(discSectors + pregap);
        disc.title = track.title;
        disc.artist = track.performer;
        m_info.tracks.append(disc);
        discSectors += sectors;
    }
    for (int i = 0; i < m_info.tracks.size(); ++i) {
        // A track's count runs to the next track's firstSector, so it includes the next track's
        // pregap: 100 sectors, then a track with a 2-sector pregap, gives the first track 102.
        const int end = i + 1 < m_info.tracks.size() ? m_info.tracks[i + 1].firstSector : int(discSectors);
        m_info.tracks[i].sectorCount = end - m_info.tracks[i].firstSector;
    }
    m_info.album = toc.Album();
    m_info.artist = toc.Performer();
    m_info.toc = TocText(m_info.tracks, int(discSectors));
    return true;
}

bool CTocImageReader::ReadSectors(int firstSector, int count, QByteArray* pcm) {
    pcm->clear();
    // A non-empty range message fails the read and is kept as the last read error.
    m_readError = RangeError(m_info, firstSector, count);
    if (!m_readError.isEmpty()) {
        return false;
    }
    // The zero fill makes gaps between segments, silence and data tracks read as zero bytes.
    pcm->fill('\0', qsizetype(count) * kSectorBytes);
    const qint64 first = qint64(firstSector) * kFramesPerSector;
    const qint64 end = first + qint64(count) * kFramesPerSector;
    for (const Segment& segment : m_segments) {
        // Clips the segment to the request in disc frames. Sectors 10–11 are frames 5880–7056, and
        // a segment of 500 frames at 6000 gives 6000–6500, written at byte (6000 − 5880) × 4 =
        // 480.
        const qint64 from = qMax(first, segment.discFrame);
        const qint64 to = qMin(end, segment.discFrame + segment.frames);
        if (from >= to) {
            continue;
        }
        if (!m_files[size_t(segment.file)]->ReadFrames(segment.fileFrame + (from - segment.discFrame),
                                                       to - from, pcm->data() + (from - first) * kFrameBytes,
                                                       &m_readError)) {
            // A failed file read returns an empty buffer, never a half-filled one, and m_readError
            // holds the file's reason.
            pcm->clear();
            return false;
        }
    }
    return true;
}

/*
 * Turns a parsed CUE sheet into one continuous disc. Open opens every FILE of the sheet. Lay then
 * walks the tracks' indexes and lays file stretches and silence end to end as a list of segments,
 * filling in the track starts and the table of contents. LoadCdText adds a binary CD-Text file
 * when the sheet names one. ReadSectors answers any sector range from the segment list,
 * zero-filling silence and reading everything else from the opened files.
 */
#include "mediaengine/core/disc/CueImageReader.h"

#include "mediaengine/core/disc/CdTextFile.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>

namespace {
constexpr int kSectorBytes = 2352;
constexpr qint64 kMaxCdTextBytes = 64 * 1024; // eight blocks of 255 packs is 36 KiB

// Converts sectors to mm:ss:ff at 75 frames a second for messages: 4500 sectors is 01:00:00.
QString Msf(qint64 sectors) {
    return QStringLiteral("%1:%2:%3")
        .arg(sectors / 75 / 60, 2, 10, QLatin1Char('0'))
        .arg(sectors / 75 % 60, 2, 10, QLatin1Char('0'))
        .arg(sectors % 75, 2, 10, QLatin1Char('0'));
}
} // namespace

// Files are kept in sheet order, so a segment's file number is the sheet's file index. LoadCdText
// runs after Lay so the text lands on the tracks Lay has filled in.
std::unique_ptr<CDiscReader> CCueImageReader::Open(const CCueSheet& sheet, QString* error) {
    std::unique_ptr<CCueImageReader> reader(new CCueImageReader());
    for (const CCueSheet::File& file : sheet.Files()) {
        QString reason;
        auto audio = CImageAudioFile::Open(file.path, file.type, file.name, &reason);
        if (!audio) {
            *error = sheet.At(file.line, reason);
            return nullptr;
        }
        reader->m_files.push_back(std::move(audio));
    }
    if (!reader->Lay(sheet, error) || !reader->LoadCdText(sheet, error)) {
        return nullptr;
    }
    return reader;
}

// cursor is the disc sector reached so far; file and offset are the file being laid and how far
// into it. Example: a 10000-sector file, track 1 at INDEX 01 00:00:00, and track 2 with PREGAP
// 00:02:00 and INDEX 01 at 5000 sectors. This gives file sectors 0–4999 at disc 0, 150 silent
// sectors at 5000, and file 5000–9999 at 5150. Track 2 starts at 5150 and the lead-out is 10150.
bool CCueImageReader::Lay(const CCueSheet& sheet, QString* error) {
    const QList<CCueSheet::File>& files = sheet.Files();
    qint64 cursor = 0;
    int file = -1;
    qint64 offset = 0;
    int postgap = 0;
    // Lays the current file from offset up to sector to; nothing is added when to is not past
    // offset, so a repeated offset leaves no empty segment.
    const auto addFile = [&](qint64 to) {
        if (to > offset) {
            m_segments.push_back(Segment{int(cursor), int(to - offset), file, offset});
            cursor += to - offset;
            offset = to;
        }
    };
    const auto addSilence = [&](int length) {
        if (length > 0) {
            m_segments.push_back(Segment{int(cursor), length, -1, 0});
            cursor += length;
        }
    };
    const auto fileSectors = [&](int f) { return m_files[size_t(f)]->Sectors(); };

    for (const CCueSheet::Track& track : sheet.Tracks()) {
        DiscTrack disc;
        disc.number = track.number;
        disc.audio = track.audio;
        disc.sessionStart = track.sessionStart;
        for (int i = 0; i < track.indexes.size(); ++i) {
            const CCueSheet::Index& index = track.indexes[i];
            // A change of file first lays the rest of the old one, so no sector of a file is
            // skipped; the new file is then taken from its sector 0.
            if (index.file != file) {
                if (file >= 0) {
                    addFile(fileSectors(file));
                }
                file = index.file;
                offset = 0;
            }
            // Checked here rather than in the sheet, because only the opened file knows its
            // length; an index exactly at the end is refused too.
            if (index.offset >= fileSectors(file)) {
                *error = sheet.At(index.line,
                                  QStringLiteral("INDEX %1 of track %2 at %3 lies beyond the end of %4 "
                                                 "(%5); the file is short")
                                      .arg(index.number)
                                      .arg(track.number)
                                      .arg(Msf(index.offset), files[file].name, Msf(fileSectors(file))));
                return false;
            }
            addFile(index.offset);
            // Gaps go in once per track, after the file data up to its first index, which still
            // belongs to the previous track. The order is that track's POSTGAP, then the session
            // gap, then this track's PREGAP. With INDEX 00 first, the PREGAP silence precedes the
            // file's INDEX 00 stretch.
            if (i == 0) {
                addSilence(postgap);
                if (track.sessionStart) {
                    // The session gap is in no file: the track's INDEX 01 lies that far after the
                    // end of the session before, less what its pregap holds.
                    addSilence(qMax(0, kSessionGapSectors - CCueSheet::PregapSectors(track)));
                }
                addSilence(track.pregap);
            }
            if (index.number == 1) {
                disc.firstSector = int(cursor);
            }
        }
        // Held back for the next track's first index, or for the end of the disc after the last
        // track.
        postgap = track.postgap;
        if (track.sectorBytes != kSectorBytes) {
            // Sectors of another size would shift every offset after them.
            *error = sheet.At(track.line, QStringLiteral("a track of %1-byte sectors is read only from a "
                                                         "single BIN image")
                                              .arg(track.sectorBytes));
            return false;
        }
        m_info.tracks.append(disc);
    }
    // The last file's tail and the last track's POSTGAP close the disc; cursor is then the
    // lead-out.
    addFile(fileSectors(file));
    addSilence(postgap);
    const int leadOut = int(cursor);
    const QList<CCueSheet::Track>& tracks = sheet.Tracks();
    DiscInfo::EndTracks(&m_info.tracks, leadOut);
    // The first track whose count, as EndTracks leaves it, is not positive is refused at its TRACK
    // line.
    for (int i = 0; i < m_info.tracks.size(); ++i) {
        if (m_info.tracks[i].sectorCount <= 0) {
            *error =
                sheet.At(tracks[i].line, QStringLiteral("track %1 holds no sectors").arg(tracks[i].number));
            return false;
        }
    }
    m_info.toc = TocText(m_info.tracks, leadOut);
    sheet.ApplyText(&m_info);
    return true;
}

// With no CDTEXTFILE line there is nothing to add. The size is checked before opening, so an
// oversized file is never read; a missing one fails the open. Both cases give the same message.
bool CCueImageReader::LoadCdText(const CCueSheet& sheet, QString* error) {
    if (sheet.CdTextPath().isEmpty()) {
        return true;
    }
    QFile file(sheet.CdTextPath());
    if (file.size() > kMaxCdTextBytes || !file.open(QIODevice::ReadOnly)) {
        *error = sheet.At(sheet.CdTextLine(), QStringLiteral("the CD-Text file %1 cannot be read")
                                                  .arg(QFileInfo(sheet.CdTextPath()).fileName()));
        return false;
    }
    CCdTextFile text;
    QString reason;
    if (!text.Parse(file.readAll(), CCdTextFile::UserPrefersJapanese(), &reason)) {
        *error = sheet.At(
            sheet.CdTextLine(),
            QStringLiteral("the CD-Text file %1: %2").arg(QFileInfo(sheet.CdTextPath()).fileName(), reason));
        return false;
    }
    text.ApplyTo(&m_info);
    return true;
}

// Segments cover the disc in order without gaps, so one pass fills the buffer piece by piece. In
// the layout above, reading 100 sectors from 5100 takes 50 zero sectors from the silence at 5000.
// It then takes 50 from the file at its sector 5000, written at byte 50 × 2352 of the buffer.
bool CCueImageReader::ReadSectors(int firstSector, int count, QByteArray* pcm) {
    pcm->clear();
    m_readError = RangeError(m_info, firstSector, count);
    if (!m_readError.isEmpty()) {
        return false;
    }
    pcm->resize(qsizetype(count) * kSectorBytes);
    int sector = firstSector;
    const int end = firstSector + count;
    for (const Segment& segment : m_segments) {
        if (sector >= end) {
            break;
        }
        const int segmentEnd = segment.discStart + segment.length;
        if (segmentEnd <= sector) {
            continue;
        }
        const int n = qMin(end, segmentEnd) - sector;
        char* out = pcm->data() + qsizetype(sector - firstSector) * kSectorBytes;
        if (segment.file < 0) {
            std::memset(out, 0, size_t(n) * kSectorBytes);
        } else if (!m_files[size_t(segment.file)]->ReadSectors(
                       segment.fileOffset + (sector - segment.discStart), n, out, &m_readError)) {
            // m_readError is handed to the file's read for its reason; the caller gets no partial
            // data.
            pcm->clear();
            return false;
        }
        sector += n;
    }
    return true;
}

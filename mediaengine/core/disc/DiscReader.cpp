/*
 * Picks a reader for a source by what it is. A .cue, .toc or .nrg suffix marks an image, a folder
 * is refused, and anything else that exists is opened as a drive. CUE sheets and cdrdao TOC files
 * are loaded and checked first, then go to libcdio when it reads that shape and to this engine's
 * own image readers otherwise. TocText and the range checks serve every reader.
 */
#include "mediaengine/core/disc/DiscReader.h"

#include "mediaengine/core/disc/CdioDiscReader.h"
#include "mediaengine/core/disc/CdrdaoToc.h"
#include "mediaengine/core/disc/CueImageReader.h"
#include "mediaengine/core/disc/CueSheet.h"
#include "mediaengine/core/disc/TocImageReader.h"

#include <QFileInfo>
#include <QStringList>

std::unique_ptr<CDiscReader> CDiscReader::Open(const QString& source, QString* error) {
    QString ignored;
    // Callers may pass no error string. The reason then goes to a local that is dropped, so every
    // branch below writes it without checking.
    QString* reason = error != nullptr ? error : &ignored;
    reason->clear();
    if (source.isEmpty()) {
        *reason = QStringLiteral("no disc image or drive given");
        return nullptr;
    }
    const QFileInfo info(source);
    if (!info.exists()) {
        *reason = QStringLiteral("%1 does not exist").arg(source);
        return nullptr;
    }
    if (info.isFile()) {
        // The suffix is lowered, so "Disc.CUE" is taken as a sheet.
        const QString suffix = info.suffix().toLower();
        if (suffix == QLatin1String("cue")) {
            CCueSheet sheet;
            if (!sheet.Load(source, reason)) {
                return nullptr;
            }
            // libcdio reads a single raw image as it reads a drive; the other shapes it cannot read.
            return sheet.IsSingleRawImage() ? CCdioDiscReader::OpenSheet(sheet, reason)
                                            : CCueImageReader::Open(sheet, reason);
        }
        if (suffix == QLatin1String("toc")) {
            CCdrdaoToc toc;
            if (!toc.Load(source, reason)) {
                return nullptr;
            }
            return toc.LibcdioReads() ? CCdioDiscReader::OpenCdrdao(toc, reason)
                                      : CTocImageReader::Open(toc, reason);
        }
        if (suffix == QLatin1String("nrg")) {
            return CCdioDiscReader::OpenNero(source, reason);
        }
        *reason = QStringLiteral("%1 is not a CUE sheet, a cdrdao TOC file or a Nero image").arg(source);
        return nullptr;
    }
    if (info.isDir()) {
        *reason = QStringLiteral("%1 is a folder, not a disc").arg(source);
        return nullptr;
    }
    // What exists and is neither a file nor a folder, such as a device node, is opened as a drive.
    return CCdioDiscReader::OpenDevice(source, reason);
}

QString CDiscReader::TocText(const QList<DiscTrack>& tracks, int leadOutSector) {
    constexpr int kLeadInSectors = 150; // logical sector 0 is at 00:02:00
    QStringList parts;
    // Example: tracks at sectors 0 and 20000 with the lead-out at 40000 give "2+96+4EB6+9CD6". The
    // track count is hexadecimal too, so 12 tracks write "C".
    parts << QString::number(tracks.size(), 16).toUpper();
    for (const DiscTrack& track : tracks) {
        parts << QString::number(track.firstSector + kLeadInSectors, 16).toUpper();
    }
    parts << QString::number(leadOutSector + kLeadInSectors, 16).toUpper();
    return parts.join(QLatin1Char('+'));
}

QString CDiscReader::RangeError(const DiscInfo& info, int firstSector, int count) {
    // A count of zero passes, since CoversOnlyAudio then finds nothing to cover and its sum of
    // zero equals the count.
    if (count < 0 || firstSector < 0 || !CoversOnlyAudio(info, firstSector, count)) {
        return QStringLiteral("sectors %1 to %2 are not audio of this disc")
            .arg(firstSector)
            .arg(firstSector + count - 1);
    }
    return QString();
}

bool CDiscReader::CoversOnlyAudio(const DiscInfo& info, int firstSector, int count) {
    // Sums each track's overlap with the range. A data track touched anywhere fails at once, and
    // sectors outside every track (a session gap, or past the last track) leave the sum short.
    // Example: with audio at 0..999 and data from 1000, 200 sectors from 900 meet the data track
    // and fail.
    int covered = 0;
    for (const DiscTrack& track : info.tracks) {
        const int begin = qMax(firstSector, track.firstSector);
        const int end = qMin(firstSector + count, track.firstSector + track.sectorCount);
        if (end > begin) {
            if (!track.audio) {
                return false;
            }
            covered += end - begin;
        }
    }
    return covered == count;
}

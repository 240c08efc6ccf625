/*
 * Reads a raw image with QFile. Open measures the file once. Both read paths seek past the header
 * to the frame's byte offset and read straight into the caller's buffer, swapping sample bytes for
 * a big-endian image. ReadSectors is ReadFrames at 588 frames per sector.
 */
#include "mediaengine/core/disc/RawAudioFile.h"

#include <utility>

namespace {
constexpr int kSectorBytes = 2352;
constexpr int kFrameBytes = 4;
constexpr int kFramesPerSector = kSectorBytes / kFrameBytes;
} // namespace

CRawAudioFile::CRawAudioFile(const QString& path, bool bigEndian, const QString& userName, qint64 headerBytes)
    : m_file(path), m_bigEndian(bigEndian), m_userName(userName), m_headerBytes(headerBytes) {}

bool CRawAudioFile::Open(QString* error) {
    if (!m_file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(m_userName, m_file.errorString());
        return false;
    }
    // Sizes round down, and a file shorter than its header counts as empty. Example: 1,000,000
    // bytes with no header hold 250000 frames and 425 sectors, so the last 100 frames are
    // reachable only through ReadFrames.
    m_frames = qMax<qint64>(0, m_file.size() - m_headerBytes) / kFrameBytes;
    m_sectors = m_frames / kFramesPerSector;
    if (m_sectors == 0) {
        *error = QStringLiteral("%1 is shorter than one sector").arg(m_userName);
        return false;
    }
    return true;
}

bool CRawAudioFile::ReadSectors(qint64 first, int count, char* out, QString* error) {
    if (first < 0 || count < 0 || first + count > m_sectors) {
        *error = QStringLiteral("%1 cannot be read at sector %2").arg(m_userName).arg(first);
        return false;
    }
    return ReadFrames(first * kFramesPerSector, qint64(count) * kFramesPerSector, out, error);
}

bool CRawAudioFile::ReadFrames(qint64 first, qint64 count, char* out, QString* error) {
    const qint64 bytes = count * kFrameBytes;
    // The message names the sector that holds the first frame, found by integer division.
    if (first < 0 || count < 0 || first + count > m_frames ||
        !m_file.seek(m_headerBytes + first * kFrameBytes) || m_file.read(out, bytes) != bytes) {
        *error =
            QStringLiteral("%1 cannot be read at sector %2").arg(m_userName).arg(first / kFramesPerSector);
        return false;
    }
    // Swapping each byte pair turns big-endian 16-bit samples into little-endian ones. The byte
    // count is a multiple of 4, so no byte is left over.
    if (m_bigEndian) {
        for (qint64 i = 0; i + 1 < bytes; i += 2) {
            std::swap(out[i], out[i + 1]);
        }
    }
    return true;
}

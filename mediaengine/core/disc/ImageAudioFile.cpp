/*
 * Chooses the reader for one file of a CUE sheet by its declared type. It returns the reader only
 * once that reader's Open has accepted the file, so callers never hold one that failed to open.
 */
#include "mediaengine/core/disc/ImageAudioFile.h"

#include "mediaengine/core/disc/RawAudioFile.h"
#include "mediaengine/core/disc/SndAudioFile.h"

std::unique_ptr<CImageAudioFile> CImageAudioFile::Open(const QString& path, CCueSheet::FileType type,
                                                       const QString& userName, QString* error) {
    if (type == CCueSheet::FileType::Binary || type == CCueSheet::FileType::Motorola) {
        // Motorola marks big-endian samples, which the raw reader swaps to little-endian.
        auto raw = std::make_unique<CRawAudioFile>(path, type == CCueSheet::FileType::Motorola, userName);
        return raw->Open(error) ? std::move(raw) : nullptr;
    }
    // Tools write WAVE for any decoded audio, FLAC files included, so the content decides.
    auto decoded = std::make_unique<CSndAudioFile>(path, userName);
    return decoded->Open(error) ? std::move(decoded) : nullptr;
}

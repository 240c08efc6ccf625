#pragma once
// The one disc reader: libcdio for the table of contents and CD-Text, libcdio-paranoia for the audio
// with its error correction. A CUE/BIN image and a physical drive differ only in how they are
// opened and in how an image's audio is read (ImageReading).

#include "mediaengine/core/disc/DiscReader.h"

#include <QList>
#include <QTemporaryDir>
#include <memory>
#include <utility>

class CCdrdaoToc;
class CCueSheet;

typedef struct _CdIo CdIo_t;
typedef struct cdrom_drive_s cdrom_drive_t;
typedef struct cdrom_paranoia_s cdrom_paranoia_t;

class CCdioDiscReader final : public CDiscReader {
public:
    // How an image's audio is read. An image is an exact copy with nothing to repair, and paranoia's
    // verification costs ten times the plain read (a tenth of a whole rip's processor time), so the
    // product reads it directly; Verified runs it through paranoia as a drive is read, so tests
    // exercise that path without a drive.
    enum class ImageReading { Direct, Verified };

    static std::unique_ptr<CDiscReader> OpenImage(const QString& cuePath, QString* error,
                                                  ImageReading reading = ImageReading::Direct);
    // A loaded sheet of one raw image (CCueSheet::IsSingleRawImage).
    static std::unique_ptr<CDiscReader> OpenSheet(const CCueSheet& sheet, QString* error,
                                                  ImageReading reading = ImageReading::Direct);
    // A cdrdao TOC file that libcdio reads as it is (CCdrdaoToc::LibcdioReads) and a Nero image.
    static std::unique_ptr<CDiscReader> OpenCdrdao(const CCdrdaoToc& toc, QString* error);
    static std::unique_ptr<CDiscReader> OpenNero(const QString& nrgPath, QString* error);
    static std::unique_ptr<CDiscReader> OpenDevice(const QString& device, QString* error);
    ~CCdioDiscReader() override;

    // Names the disc and its tracks from raw CD-Text packs (a drive's answer with its header, or an
    // image's packs), read by our own pack reader in place of whatever `info` held. False, leaving
    // `info` alone, when there are no packs or they are damaged.
    static bool ApplyCdTextPacks(const QByteArray& packs, DiscInfo* info);

    const DiscInfo& Info() const override { return m_info; }
    bool ReadSectors(int firstSector, int count, QByteArray* pcm) override;
    QString LastReadError() const override { return m_readError; }

private:
    CCdioDiscReader() = default;
    // Reads the table of contents and CD-Text and prepares audio reading. `expectedTracks` is the
    // count the CUE sheet lists (0 for a drive); `imageSectors` the BIN's size (-1 for a drive).
    // Opens `path` with a libcdio image driver; messages name `userPath`.
    // `cdTextPacks`: the image's raw CD-Text, read in place of libcdio's reading of it.
    static std::unique_ptr<CDiscReader> OpenImageFile(const QString& path, const QString& userPath,
                                                      int driver, bool bigEndian,
                                                      std::unique_ptr<QTemporaryDir> alias, QString* error,
                                                      int leadOutExcess = 0,
                                                      const QByteArray& cdTextPacks = QByteArray());
    bool Load(int expectedTracks, qint64 imageSectors, bool bigEndian, QString* error);
    // `text` with the temporary names libcdio was given replaced by the user's.
    QString UserMessage(const QString& text, const QString& userPath) const;
    // The disc's CD-Text: raw packs through our own reader where the image or the drive gives them,
    // libcdio's reading only where it does not (a CUE sheet's text) or our reader refuses them.
    void ReadCdText();
    // Marks the tracks that begin a later session and, for an image, lays the session gap its file
    // does not hold before each; before the tracks' lengths are set.
    void MarkSessions();
    // Where a sector of the disc lies in the image libcdio reads.
    int ImageSector(int discSector) const;
    bool ReadDirect(int firstSector, int count, QByteArray* pcm);
    bool ReadThroughParanoia(int firstSector, int count, QByteArray* pcm);

    CdIo_t* m_cdio = nullptr;
    cdrom_drive_t* m_drive = nullptr;
    cdrom_paranoia_t* m_paranoia = nullptr;
    std::unique_ptr<QTemporaryDir> m_alias; // the image as libcdio can read it: names, paths, no BOM
    DiscInfo m_info;
    int m_leadOut = 0;
    int m_leadOutExcess = 0; // sectors libcdio counts past the image's real end
    int m_nextSector = -1;   // where paranoia stands (an image sector), so sequential reads need no seek
    bool m_device = false;   // a drive, which reads its sessions itself
    // A sheet's tracks that begin a later session (indexes into its tracks), with the sectors of
    // the session gap their pregap holds in the image.
    QList<std::pair<int, int>> m_sheetSessions;
    // From `discStart` on, the disc lies `shift` sectors behind the image: the session gaps laid in.
    struct Shift {
        int discStart = 0;
        int shift = 0;
    };
    QList<Shift> m_shifts;
    QByteArray m_cdTextPacks; // an image's raw CD-Text
    bool m_direct = false;    // an image read without paranoia
    bool m_bigEndian = false; // the image's samples are big-endian
    QString m_readError;
};

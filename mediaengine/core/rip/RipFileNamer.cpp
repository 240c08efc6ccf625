/*
 * Turns disc text and rip preferences into file paths. SafeName cleans any text into one path
 * component, FileStem joins the values of the starred fields of the detail list, and TargetFiles
 * fits the artist folder, the album folder and the stems into a MAX_PATH budget, then makes the
 * stems unique where case is ignored. FieldValue and the folder getters fall back to the unknown
 * artist and album names when the disc's text is empty.
 */
#include "mediaengine/core/rip/RipFileNamer.h"

#include "platform/files/WinPath.h"

#include <QDir>
#include <QSet>
#include <QStringList>

namespace {

constexpr int kMaxPath = 260; // including the terminating NUL
const QString kExtension = QStringLiteral(".mp3");
// Used when the preferences mark no field: the track number, then the song title.
const QString kDefaultDetail = QStringLiteral("*TrackNumber;*SongTitle;Artist;Album;Genre;Bitrate");

// The names no file system takes, and the C1 controls too: a name is for people to read.
bool IsReservedCharacter(QChar c) {
    // The C1 range 0x7F..0x9F also takes DEL.
    return CWinPath::IsRefusedInName(c) || (c.unicode() >= 0x7F && c.unicode() <= 0x9F);
}

bool IsReservedDeviceName(const QString& name) {
    // Only the part before the first dot counts, with trailing blanks dropped, so "con .txt" and
    // "Com3.mp3" both match.
    QString base = name.section(QLatin1Char('.'), 0, 0);
    while (base.endsWith(QLatin1Char(' '))) {
        base.chop(1);
    }
    base = base.toUpper();
    static const QSet<QString> names = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                        QStringLiteral("NUL")};
    if (names.contains(base)) {
        return true;
    }
    // "COM" or "LPT" with a single digit 1-9: COM0 and COM10 do not match.
    return base.size() == 4 &&
           (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))) &&
           base[3] >= QLatin1Char('1') && base[3] <= QLatin1Char('9');
}

void TrimEnds(QString* text) {
    while (text->startsWith(QLatin1Char(' '))) {
        text->remove(0, 1);
    }
    // Trailing dots and blanks go, but leading dots stay.
    while (text->endsWith(QLatin1Char(' ')) || text->endsWith(QLatin1Char('.'))) {
        text->chop(1);
    }
}

// Cuts `text` after whole characters so it keeps at most `maxUnits` UTF-16 units and `maxBytes`
// UTF-8 bytes.
QString Cut(const QString& text, int maxUnits, int maxBytes) {
    int units = 0;
    int bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const int charUnits = pair ? 2 : 1;
        const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        // The bytes are those of the UTF-8 form: "é" is 1 unit and 2 bytes, a kana 1 unit and 3
        // bytes, and an emoji 2 units and 4 bytes. With the defaults, a name of 100 kana stops at
        // 85.
        const int charBytes = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (units + charUnits > maxUnits || bytes + charBytes > maxBytes) {
            break;
        }
        units += charUnits;
        bytes += charBytes;
        i += charUnits;
    }
    return text.left(i);
}

} // namespace

CRipFileNamer::CRipFileNamer(RipPreferences preferences, DiscInfo disc)
    : m_preferences(std::move(preferences)), m_disc(std::move(disc)) {}

QString CRipFileNamer::UnknownArtist() {
    return QStringLiteral("不明なアーティスト");
}

QString CRipFileNamer::UnknownAlbum() {
    return QStringLiteral("不明なアルバム");
}

QString CRipFileNamer::SafeName(const QString& text, int maxUnits, int maxBytes) {
    QString name;
    name.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            name += c;
            name += text[++i];
        } else if (c.isSurrogate() || IsReservedCharacter(c)) {
            name += QLatin1Char('_'); // a lone surrogate cannot be stored by any file system
        } else {
            name += c;
        }
    }
    // The name is trimmed before the cut so blanks do not use the budget, and again after it
    // because the cut may end on a blank or dot.
    TrimEnds(&name);
    name = Cut(name, maxUnits, maxBytes);
    TrimEnds(&name);
    if (IsReservedDeviceName(name)) {
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        // The "_" goes before the first dot, so "CON.txt" becomes "CON_.txt" and "nul" becomes
        // "nul_".
        name.insert(dot < 0 ? name.size() : dot, QLatin1Char('_'));
    }
    return name;
}

const DiscTrack* CRipFileNamer::Track(int number) const {
    for (const DiscTrack& track : m_disc.tracks) {
        if (track.number == number) {
            return &track;
        }
    }
    return nullptr;
}

QString CRipFileNamer::ArtistFolder() const {
    const QString name = SafeName(m_disc.artist);
    return name.isEmpty() ? UnknownArtist() : name;
}

QString CRipFileNamer::AlbumFolder() const {
    const QString name = SafeName(m_disc.album);
    return name.isEmpty() ? UnknownAlbum() : name;
}

QString CRipFileNamer::FieldValue(const QString& field, int number) const {
    const DiscTrack* track = Track(number);
    if (field == QLatin1String("TrackNumber")) {
        // The number is padded to two digits even when the disc has no such track.
        return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
    }
    if (field == QLatin1String("SongTitle")) {
        return track != nullptr ? track->title : QString();
    }
    if (field == QLatin1String("Artist")) {
        // A non-empty track artist wins over the disc's artist.
        const QString artist = track != nullptr && !track->artist.isEmpty() ? track->artist : m_disc.artist;
        return artist.isEmpty() ? UnknownArtist() : artist;
    }
    if (field == QLatin1String("Album")) {
        return m_disc.album.isEmpty() ? UnknownAlbum() : m_disc.album;
    }
    if (field == QLatin1String("Bitrate")) {
        // The bitrate is in bit/s, so 192000 gives "192kbps".
        return QStringLiteral("%1kbps").arg(m_preferences.bitrate / 1000);
    }
    return QString(); // Genre and anything unknown: a disc carries no such data
}

QString CRipFileNamer::FileStem(int track) const {
    QStringList marked;
    // Fields keep the order of the preferences; entries without "*" are ignored, and blanks around
    // the name and after "*" are trimmed.
    for (const QString& item : m_preferences.fileDetail.split(QLatin1Char(';'))) {
        const QString field = item.trimmed();
        if (field.startsWith(QLatin1Char('*'))) {
            marked << field.mid(1).trimmed();
        }
    }
    if (marked.isEmpty()) {
        for (const QString& item : kDefaultDetail.split(QLatin1Char(';'))) {
            if (item.startsWith(QLatin1Char('*'))) {
                marked << item.mid(1);
            }
        }
    }
    QStringList values;
    for (const QString& field : marked) {
        // Empty values are left out, so a missing title leaves no doubled or trailing separator.
        const QString value = FieldValue(field, track).trimmed();
        if (!value.isEmpty()) {
            values << value;
        }
    }
    const QString stem =
        SafeName(values.join(m_preferences.separator), 255 - kExtension.size(), 255 - kExtension.size());
    return stem.isEmpty() ? QStringLiteral("%1").arg(track, 2, 10, QLatin1Char('0')) : stem;
}

QMap<int, QString> CRipFileNamer::TargetFiles(const QList<int>& tracks) const {
    // A positive windowsFolderLength is taken as the record folder's length; otherwise the host
    // path's length with native separators is used.
    const int folderLength =
        m_preferences.windowsFolderLength > 0
            ? m_preferences.windowsFolderLength
            : static_cast<int>(QDir::toNativeSeparators(m_preferences.recordFolder).size());
    // <folder>\<artist>\<album>\<stem>.mp3 within MAX_PATH - 1 units.
    const int budget = kMaxPath - 1 - folderLength - 3 - static_cast<int>(kExtension.size());

    QMap<int, QString> stems;
    int longestStem = 0;
    for (const int number : tracks) {
        stems.insert(number, FileStem(number));
        longestStem = qMax(longestStem, static_cast<int>(stems[number].size()));
    }
    // The folders are the same for every track: shorten them first, keeping room for the names.
    QString artist = ArtistFolder();
    QString album = AlbumFolder();
    // Room is kept for the longest stem, but at most half the budget and at least 1: with a budget
    // of 212 and a 150-unit stem, artist and album share 106.
    const int reserve = qMin(longestStem, qMax(budget / 2, 1));
    // Each pass takes one unit off the longer name (the artist on a tie) and runs it through
    // SafeName again; a name that empties becomes the first character of its unknown name.
    while (artist.size() + album.size() > budget - reserve && qMax(artist.size(), album.size()) > 1) {
        QString* longer = artist.size() >= album.size() ? &artist : &album;
        const QString fallback = longer == &artist ? UnknownArtist() : UnknownAlbum();
        *longer = SafeName(longer->left(longer->size() - 1));
        if (longer->isEmpty()) {
            *longer = fallback.left(1);
        }
    }
    // The stem gets at least 2 units, even when the folders took the whole budget.
    const int stemBudget = qMax(budget - static_cast<int>(artist.size() + album.size()), 2);
    const QString folder = artist + QLatin1Char('/') + album + QLatin1Char('/');

    QMap<int, QString> files;
    QSet<QString> taken;
    for (const int number : tracks) {
        const QString stem = stems[number];
        QString unique = SafeName(stem, stemBudget, 255 - static_cast<int>(kExtension.size()));
        if (unique.isEmpty()) {
            unique = QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
        }
        // Two tracks may share a name (two "Interlude"s); FAT ignores case.
        for (int n = 2; taken.contains(unique.toCaseFolded()); ++n) {
            const QString suffix = QStringLiteral(" (%1)").arg(n);
            const int room = static_cast<int>(suffix.size() + kExtension.size());
            unique =
                SafeName(stem, qMax(stemBudget - static_cast<int>(suffix.size()), 1), 255 - room) + suffix;
        }
        taken.insert(unique.toCaseFolded());
        // The folder was built with "/", and QDir joins it below the record folder.
        files.insert(number, QDir(m_preferences.recordFolder).filePath(folder + unique + kExtension));
    }
    return files;
}

/*
 * Parses a CUE sheet into its files, tracks, indexes, gaps and text, checking it line by line and
 * naming the line of each fault. Load reads and bounds the text, settles one character set for the
 * whole sheet, and splits it into lines that Tokenize breaks into words. Each line goes to
 * ParseLine, which appends to the FILE and TRACK lists and treats the last TRACK as the target of
 * INDEX, gap and text lines. After all lines, Load checks what needs the whole sheet. ResolveName
 * finds named files on the host, and PregapSectors, IsSingleRawImage and ApplyText serve readers
 * of the result.
 */
#include "mediaengine/core/disc/CueSheet.h"

#include "mediaengine/core/disc/CdTextDecoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// A CUE sheet is a few kilobytes of text; anything much larger is not one.
constexpr qint64 kMaxCueBytes = 256 * 1024;
constexpr int kMaxTracks = 99;

// Splits a line into words; a quoted word keeps its blanks. False for an unclosed quote.
bool Tokenize(const QByteArray& line, QList<QByteArray>* tokens) {
    tokens->clear();
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        if (i >= n) {
            break;
        }
        // A quote opens a word only at its start: ab"c stays one word with the mark in it, and
        // "a"b gives a and b. Empty quotes give an empty word, which is how FILE "" reaches the
        // empty-name check.
        if (line[i] == '"') {
            const qsizetype close = line.indexOf('"', i + 1);
            if (close < 0) {
                return false;
            }
            tokens->append(line.mid(i + 1, close - i - 1));
            i = close + 1;
        } else {
            const qsizetype start = i;
            while (i < n && line[i] != ' ' && line[i] != '\t') {
                ++i;
            }
            tokens->append(line.mid(start, i - start));
        }
    }
    return true;
}

// mm:ss:ff with 75 frames a second; -1 when malformed or out of range.
int ParseMsf(const QByteArray& text) {
    // Minutes take up to three digits, so the largest time, 999:59:74, is 4499999 sectors and fits
    // an int.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,3}):(\\d{1,2}):(\\d{1,2})$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(text));
    if (!match.hasMatch()) {
        return -1;
    }
    const int m = match.captured(1).toInt();
    const int s = match.captured(2).toInt();
    const int f = match.captured(3).toInt();
    if (s > 59 || f > 74) {
        return -1;
    }
    // 01:02:03 is (1·60 + 2)·75 + 3 = 4653 sectors.
    return (m * 60 + s) * 75 + f;
}

// Requires exactly count ASCII digits, with no sign or blanks; CATALOG asks for 13.
bool IsDigits(const QByteArray& text, int count) {
    if (text.size() != count) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// The case-insensitive walk of one folder level.
QString FindIgnoringCase(const QDir& folder, const QString& name) {
    // Hidden and system entries count too; when several names differ only by case, the first in
    // the listing wins.
    const QStringList entries = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            return entry;
        }
    }
    return QString();
}

} // namespace

// Messages name the sheet by the path the user gave, not the absolute one.
QString CCueSheet::At(int line, const QString& what) const {
    return QStringLiteral("%1:%2: %3").arg(m_userPath).arg(line).arg(what);
}

// In a CP932 sheet each string is still decoded on its own and falls back to
// CCdTextDecoder::FromBytes if it fails; PerString always uses FromBytes.
QString CCueSheet::Decode(const QByteArray& bytes) const {
    switch (m_charset) {
    case Charset::Utf8:
        return QString::fromUtf8(bytes).trimmed();
    case Charset::Cp932: {
        QString text;
        return CCdTextDecoder::DecodeCp932(bytes, &text) ? text.trimmed() : CCdTextDecoder::FromBytes(bytes);
    }
    case Charset::PerString:
        break;
    }
    return CCdTextDecoder::FromBytes(bytes);
}

// Backslashes become slashes so names written on Windows work. The name as written, relative to
// the sheet's folder, wins when it is a file. Otherwise the path is walked one level at a time,
// taking each part exactly or else ignoring case, and only a file as the last part counts. "Disc
// 1\track01.WAV" thus finds disc 1/Track01.wav. An empty result means not found.
QString CCueSheet::ResolveName(const QString& folder, const QString& name) {
    QString relative = name;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString exact = QFileInfo(QDir(folder), relative).absoluteFilePath();
    if (QFileInfo(exact).isFile()) {
        return exact;
    }
    QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // A sheet written with "C:\Music\Album\x.wav" has travelled with its files: look beside it.
    if (relative.size() >= 2 && relative[1] == QLatin1Char(':') && !parts.isEmpty()) {
        parts = QStringList{parts.last()};
    }
    // A leading slash walks from the root; a drive-letter name, cut to its last part above, is
    // looked for in the sheet's folder.
    QDir dir(relative.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : folder);
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        // Dot parts move the walk without a lookup; any part that cannot be entered ends the
        // search with nothing.
        if (part == QLatin1String(".") || part == QLatin1String("..")) {
            if (!dir.cd(part)) {
                return QString();
            }
            continue;
        }
        const QString found = dir.exists(part) ? part : FindIgnoringCase(dir, part);
        if (found.isEmpty()) {
            return QString();
        }
        if (i + 1 == parts.size()) {
            const QFileInfo info(dir.filePath(found));
            return info.isFile() ? info.absoluteFilePath() : QString();
        }
        if (!dir.cd(found)) {
            return QString();
        }
    }
    return QString();
}

// Every member is reset first, so one object can load sheets in turn; after a failure the lists
// hold what was parsed before the fault.
bool CCueSheet::Load(const QString& cuePath, QString* error) {
    m_userPath = cuePath;
    m_cuePath = QFileInfo(cuePath).absoluteFilePath();
    m_files.clear();
    m_tracks.clear();
    m_album.clear();
    m_performer.clear();
    m_cdTextPath.clear();
    m_cdTextLine = 0;
    m_sessionPending = false;
    QFile file(m_cuePath);
    if (!file.exists()) {
        *error = QStringLiteral("the CUE sheet %1 does not exist").arg(cuePath);
        return false;
    }
    if (file.size() > kMaxCueBytes) {
        *error = QStringLiteral("%1 is too large to be a CUE sheet").arg(cuePath);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(cuePath, file.errorString());
        return false;
    }
    m_text = file.readAll();
    if (m_text.contains('\0')) {
        *error = QStringLiteral("%1 is not a CUE sheet (binary data)").arg(cuePath);
        return false;
    }
    // A sheet says nothing of its character set; a byte order mark settles it, else the whole
    // text decides, since a sheet is written in one.
    if (m_text.startsWith("\xEF\xBB\xBF")) {
        // The mark is stripped so the first keyword of the first line still matches.
        m_text.remove(0, 3);
        m_charset = Charset::Utf8;
    } else if (CCdTextDecoder::IsStrictUtf8(m_text)) {
        m_charset = Charset::Utf8;
    } else {
        QString ignored;
        // The whole text is decoded only to see whether it is CP932; text that is neither UTF-8
        // nor CP932 is decoded one string at a time.
        m_charset = CCdTextDecoder::DecodeCp932(m_text, &ignored) ? Charset::Cp932 : Charset::PerString;
    }

    // Line numbers are 1-based; trimming removes the carriage return of CRLF lines as well as
    // indentation, and blank lines yield no words.
    const QList<QByteArray> lines = m_text.split('\n');
    QList<QByteArray> tokens;
    for (int i = 0; i < lines.size(); ++i) {
        if (!Tokenize(lines[i].trimmed(), &tokens)) {
            *error = At(i + 1, QStringLiteral("a quotation mark is not closed"));
            return false;
        }
        if (!tokens.isEmpty() && !ParseLine(tokens, i + 1, error)) {
            return false;
        }
    }
    if (m_files.isEmpty()) {
        *error = QStringLiteral("%1 names no image file (no FILE line)").arg(cuePath);
        return false;
    }
    if (m_tracks.isEmpty()) {
        *error = QStringLiteral("%1 lists no tracks").arg(cuePath);
        return false;
    }
    for (const Track& track : std::as_const(m_tracks)) {
        bool hasStart = false;
        for (const Index& index : track.indexes) {
            hasStart = hasStart || index.number == 1;
        }
        if (!hasStart) {
            *error = At(track.line, QStringLiteral("track %1 has no start (INDEX 01)").arg(track.number));
            return false;
        }
    }
    // Indexes are compared in sheet order across tracks, but each only against the one just before
    // and only when both lie in the same file; a change of file starts the comparison afresh.
    const Index* previous = nullptr;
    for (const Track& track : std::as_const(m_tracks)) {
        for (const Index& index : track.indexes) {
            if (previous != nullptr && previous->file == index.file && index.offset <= previous->offset) {
                *error = At(index.line,
                            QStringLiteral("INDEX %1 of track %2 does not lie after the index before it")
                                .arg(index.number, 2, 10, QLatin1Char('0'))
                                .arg(track.number));
                return false;
            }
            previous = &index;
        }
    }
    for (int f = 0; f < m_files.size(); ++f) {
        bool used = false;
        for (const Track& track : std::as_const(m_tracks)) {
            for (const Index& index : track.indexes) {
                used = used || index.file == f;
            }
        }
        if (!used) {
            *error = At(m_files[f].line, QStringLiteral("no INDEX lies in the file %1").arg(m_files[f].name));
            return false;
        }
    }
    return true;
}

// tokens is never empty here. The keyword is matched ignoring case, and track is the last TRACK so
// far (null before the first). Unknown keywords are accepted and ignored.
bool CCueSheet::ParseLine(const QList<QByteArray>& tokens, int line, QString* error) {
    const QByteArray keyword = tokens.first().toUpper();
    const int args = static_cast<int>(tokens.size()) - 1;
    Track* track = m_tracks.isEmpty() ? nullptr : &m_tracks.last();
    const QString folder = QFileInfo(m_cuePath).absolutePath();

    if (keyword == "FILE") {
        if (args != 2) {
            *error = At(line, QStringLiteral("a FILE line names a file and its type"));
            return false;
        }
        File entry;
        entry.line = line;
        entry.name = Decode(tokens[1]);
        const QByteArray type = tokens[2].toUpper();
        if (type == "BINARY") {
            entry.type = FileType::Binary;
        } else if (type == "MOTOROLA") {
            entry.type = FileType::Motorola;
        } else if (type == "WAVE") {
            entry.type = FileType::Wave;
        } else if (type == "FLAC") {
            entry.type = FileType::Flac;
        } else {
            *error = At(line, QStringLiteral("file type %1 cannot be read (BINARY, MOTOROLA, WAVE or FLAC)")
                                  .arg(QString::fromLatin1(tokens[2])));
            return false;
        }
        if (entry.name.isEmpty()) {
            *error = At(line, QStringLiteral("the FILE line names no file"));
            return false;
        }
        // Names are looked up relative to the sheet's own folder, not the working folder; an empty
        // file is refused as it could hold no sector.
        entry.path = ResolveName(folder, entry.name);
        if (entry.path.isEmpty()) {
            *error = At(line, QStringLiteral("the file %1 is missing").arg(entry.name));
            return false;
        }
        if (QFileInfo(entry.path).size() == 0) {
            *error = At(line, QStringLiteral("the file %1 is empty").arg(entry.name));
            return false;
        }
        m_files.append(entry);
    } else if (keyword == "TRACK") {
        if (m_files.isEmpty()) {
            *error = At(line, QStringLiteral("a TRACK comes before its FILE"));
            return false;
        }
        bool isNumber = false;
        // toInt accepts leading zeros, so 01 reads as 1.
        const int number = args >= 1 ? tokens[1].toInt(&isNumber) : 0;
        if (args != 2 || !isNumber || number < 1 || number > kMaxTracks) {
            *error = At(line, QStringLiteral("a TRACK line needs a number from 1 to 99 and a mode"));
            return false;
        }
        // The first track may carry any number from 1 to 99; each one after must be exactly one
        // more than the track before.
        if (track != nullptr && number != track->number + 1) {
            *error =
                At(line,
                   QStringLiteral("track numbers out of order (%1 after %2)").arg(number).arg(track->number));
            return false;
        }
        if (m_tracks.size() >= kMaxTracks) {
            *error = At(line, QStringLiteral("more than 99 tracks; a disc holds at most 99"));
            return false;
        }
        const QByteArray mode = tokens[2].toUpper();
        static const QList<QByteArray> kModes = {"AUDIO",      "MODE1/2352", "MODE2/2352", "MODE1/2048",
                                                 "MODE2/2336", "MODE2/2048", "MODE2/2324", "CDI/2352",
                                                 "CDI/2336",   "CDG"};
        if (!kModes.contains(mode)) {
            *error = At(line, QStringLiteral("unknown track mode %1").arg(QString::fromLatin1(tokens[2])));
            return false;
        }
        Track entry;
        entry.number = number;
        entry.audio = mode == "AUDIO";
        // AUDIO and every /2352 mode have 2352-byte sectors and CDG has 2448; the rest take the
        // number after the slash, so MODE1/2048 gives 2048 and MODE2/2324 gives 2324.
        entry.sectorBytes = mode == "CDG"                           ? 2448
                            : mode.endsWith("/2352") || entry.audio ? 2352
                                                                    : mode.mid(mode.indexOf('/') + 1).toInt();
        entry.line = line;
        // A REM SESSION mark seen since the previous TRACK makes this track the first of the new
        // session; the mark is used only once.
        entry.sessionStart = m_sessionPending;
        m_sessionPending = false;
        // Uses the FILE most recently read, which is the file this track begins in.
        if (!entry.audio &&
            (m_files.last().type == FileType::Wave || m_files.last().type == FileType::Flac)) {
            *error =
                At(line,
                   QStringLiteral("a data track cannot lie in the audio file %1").arg(m_files.last().name));
            return false;
        }
        m_tracks.append(entry);
    } else if (keyword == "INDEX") {
        if (track == nullptr) {
            *error = At(line, QStringLiteral("an INDEX comes before any TRACK"));
            return false;
        }
        bool isNumber = false;
        const int number = args >= 1 ? tokens[1].toInt(&isNumber) : -1;
        const int offset = args == 2 ? ParseMsf(tokens[2]) : -1;
        if (args != 2 || !isNumber || number < 0 || number > 99) {
            *error = At(line, QStringLiteral("an INDEX line needs a number from 0 to 99 and a time"));
            return false;
        }
        if (offset < 0) {
            *error = At(line, QStringLiteral("bad time %1 (minutes:seconds:frames, 75 frames a second)")
                                  .arg(QString::fromLatin1(tokens[2])));
            return false;
        }
        // Index numbers step by one within a track and the first is 00 or 01: 00 01 02 is
        // accepted, 01 03 or a lone 02 is not.
        if (!track->indexes.isEmpty() && number != track->indexes.last().number + 1) {
            *error = At(line, QStringLiteral("INDEX %1 out of order").arg(number));
            return false;
        }
        if (track->indexes.isEmpty() && number > 1) {
            *error = At(line, QStringLiteral("track %1 starts with INDEX %2").arg(track->number).arg(number));
            return false;
        }
        // The index belongs to the most recent FILE, recorded by its position in m_files.
        track->indexes.append(Index{number, static_cast<int>(m_files.size()) - 1, offset, line});
    } else if (keyword == "PREGAP" || keyword == "POSTGAP") {
        const int length = args == 1 ? ParseMsf(tokens[1]) : -1;
        if (track == nullptr) {
            *error = At(line, QStringLiteral("%1 comes before any TRACK").arg(QString::fromLatin1(keyword)));
            return false;
        }
        if (length < 0) {
            *error = At(line, QStringLiteral("bad %1 length").arg(QString::fromLatin1(keyword)));
            return false;
        }
        // PREGAP must come before the track's first INDEX and POSTGAP after one; a repeated line
        // replaces the earlier length.
        if (keyword == "PREGAP") {
            if (!track->indexes.isEmpty()) {
                *error = At(line, QStringLiteral("PREGAP comes after an INDEX of its track"));
                return false;
            }
            track->pregap = length;
        } else {
            if (track->indexes.isEmpty()) {
                *error = At(line, QStringLiteral("POSTGAP comes before the track's INDEX lines"));
                return false;
            }
            track->postgap = length;
        }
    } else if (keyword == "TITLE" || keyword == "PERFORMER") {
        if (args < 1) {
            *error = At(line, QStringLiteral("%1 without text").arg(QString::fromLatin1(keyword)));
            return false;
        }
        const QString text = Decode(tokens[1]);
        // Text before the first TRACK is the disc's and after it the current track's. Only the
        // first word after the keyword is taken, and a later line replaces an earlier one.
        QString* field = track != nullptr ? (keyword == "TITLE" ? &track->title : &track->performer)
                                          : (keyword == "TITLE" ? &m_album : &m_performer);
        *field = text;
    } else if (keyword == "CATALOG") {
        // The number is checked but not kept.
        if (args != 1 || !IsDigits(tokens[1], 13)) {
            *error = At(line, QStringLiteral("bad catalogue number (13 digits)"));
            return false;
        }
    } else if (keyword == "CDTEXTFILE") {
        if (args != 1) {
            *error = At(line, QStringLiteral("CDTEXTFILE names one file"));
            return false;
        }
        const QString name = Decode(tokens[1]);
        // Found like a FILE name; a second CDTEXTFILE line replaces the first.
        m_cdTextPath = ResolveName(folder, name);
        m_cdTextLine = line;
        if (m_cdTextPath.isEmpty()) {
            *error = At(line, QStringLiteral("the CD-Text file %1 is missing").arg(name));
            return false;
        }
    } else if (keyword == "REM") {
        // "REM SESSION 02" as disc-image tools write it for the second session of an enhanced CD;
        // the first session needs no mark.
        bool isNumber = false;
        // Only a session number of 2 or more after some track sets the mark; REM SESSION 01, or
        // one before any track, does nothing.
        const int session = args >= 2 && tokens[1].toUpper() == "SESSION" ? tokens[2].toInt(&isNumber) : 0;
        if (isNumber && session >= 2 && !m_tracks.isEmpty()) {
            m_sessionPending = true;
        }
    }
    // Other REM lines, FLAGS, ISRC, SONGWRITER and the other CD-Text fields say nothing the engine uses.
    return true;
}

// Adds PREGAP silence to the file stretch from INDEX 00 to INDEX 01 when both lie in the same
// file. PREGAP 00:01:00 with INDEX 00 at 1000 and INDEX 01 at 1150 sectors gives 75 + 150 = 225.
// With the two indexes in different files only the PREGAP counts.
int CCueSheet::PregapSectors(const Track& track) {
    int sectors = track.pregap;
    if (track.indexes.size() >= 2 && track.indexes[0].number == 0 &&
        track.indexes[0].file == track.indexes[1].file) {
        sectors += track.indexes[1].offset - track.indexes[0].offset;
    }
    return sectors;
}

// True only for one BINARY or MOTOROLA file, no CDTEXTFILE and no PREGAP or POSTGAP; track modes
// and sector sizes are not looked at.
bool CCueSheet::IsSingleRawImage() const {
    if (m_files.size() != 1 || !m_cdTextPath.isEmpty()) {
        return false;
    }
    if (m_files.first().type != FileType::Binary && m_files.first().type != FileType::Motorola) {
        return false;
    }
    for (const Track& track : m_tracks) {
        if (track.pregap > 0 || track.postgap > 0) {
            return false;
        }
    }
    return true;
}

// Only non-empty sheet text replaces what info already holds, and tracks are matched by number, so
// a track the sheet gives no text keeps its own.
void CCueSheet::ApplyText(DiscInfo* info) const {
    if (!m_album.isEmpty()) {
        info->album = m_album;
    }
    if (!m_performer.isEmpty()) {
        info->artist = m_performer;
    }
    for (DiscTrack& disc : info->tracks) {
        for (const Track& track : m_tracks) {
            if (track.number != disc.number) {
                continue;
            }
            if (!track.title.isEmpty()) {
                disc.title = track.title;
            }
            if (!track.performer.isEmpty()) {
                disc.artist = track.performer;
            }
        }
    }
}

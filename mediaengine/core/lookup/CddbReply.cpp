/*
 * Turns the bodies a CDDB server sends over HTTP into CddbReply values, with no I/O of its own.
 * Each parser cuts the body into lines and reads the three-digit status of the first one.
 * ParseQuery turns the lines after it into CddbMatch values. ParseEntry gathers the xmcd keywords,
 * the track offset comments and the disc length, checks the title count against the disc's track
 * counts, and then splits the titles into artist and album names. Every text field passes through
 * DecodeField, and Fits is asked afterwards to compare a parsed entry's layout with the disc's.
 */
#include "mediaengine/core/lookup/CddbReply.h"

#include "mediaengine/core/disc/CdTextDecoder.h"

#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

namespace {

// The reply's lines without their line ends, the status line first; up to the terminating ".".
// Split as bytes: no byte of a Shift_JIS character is a line end.
QList<QByteArray> Lines(const QByteArray& body) {
    QList<QByteArray> lines;
    // Split on '\n' alone, with a trailing '\r' chopped, so CRLF and LF bodies give the same
    // lines.
    for (QByteArray line : body.split('\n')) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        // A lone "." ends the body and whatever follows it is dropped; as the very first line it
        // is kept, where StatusOf then refuses it.
        if (line == "." && !lines.isEmpty()) {
            break;
        }
        lines << line;
    }
    // A body ending in a line end splits into one empty element after it, e.g. "202 none\n" gives
    // ["202 none", ""], of which only the first stays.
    if (lines.size() > 1 && lines.last().isEmpty() && !body.isEmpty()) {
        lines.removeLast(); // what followed the last line end
    }
    return lines;
}

// The three-digit code of a status line; -1 when the line does not begin with one.
int StatusOf(const QByteArray& line) {
    // Exactly three characters, or three followed by a space: "200 rock 1a2b3c4d x" gives 200,
    // while "20", "2000" or "2x0" give -1.
    if (line.size() < 3 || (line.size() > 3 && line.at(3) != ' ')) {
        return -1;
    }
    int code = 0;
    for (int i = 0; i < 3; ++i) {
        const char c = line.at(i);
        if (c < '0' || c > '9') {
            return -1;
        }
        code = code * 10 + (c - '0');
    }
    return code;
}

// Status text for reasons and logs: at most 80 bytes, as Latin-1 so that every byte maps to some
// character, then trimmed.
QString Ascii(const QByteArray& line) {
    return QString::fromLatin1(line.left(80)).trimmed();
}

// One match line, "category discid title": 1 to 32 letters and 8 hexadecimal digits, both
// lowercased, then an optional title. A line that does not fit gives nothing, and the parsers skip
// it.
std::optional<CddbMatch> MatchOf(const QByteArray& line) {
    static const QRegularExpression pattern(QStringLiteral("^([a-zA-Z]{1,32}) ([0-9a-fA-F]{8})(?: (.*))?$"));
    // The whole line is decoded like a field, so the title comes out in whatever encoding
    // DecodeField finds.
    const QRegularExpressionMatch match = pattern.match(CddbReply::DecodeField(line.trimmed()));
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return CddbMatch{match.captured(1).toLower(), match.captured(2).toLower(),
                     DiscNames::Clean(match.captured(3))};
}

// Only the outcome and the reason are set; matches, names and offsets stay empty.
CddbReply Failed(CddbReply::Outcome outcome, const QString& reason) {
    CddbReply reply;
    reply.outcome = outcome;
    reply.reason = reason;
    return reply;
}

// Any status the caller did not handle: 400..599 is the server's own error with its text as the
// reason. Anything else, including the -1 of an unreadable status line, is Malformed.
CddbReply FromStatus(int status, const QByteArray& line) {
    if (status >= 400 && status < 600) {
        return Failed(CddbReply::Outcome::ServerError, Ascii(line));
    }
    return Failed(CddbReply::Outcome::Malformed,
                  QStringLiteral("unexpected status line \"%1\"").arg(Ascii(line)));
}

// xmcd escapes in titles: \n, \t and \\.
QString Unescape(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "\n" and "\t" become a space so that a title stays on one line; any other escaped
        // character, the backslash included, stands for itself. A backslash at the very end is
        // kept.
        if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text.at(++i);
            out += next == QLatin1Char('n') || next == QLatin1Char('t') ? QChar(QLatin1Char(' ')) : next;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

// "Artist / Title" at the first " / "; without it, the whole text is both.
std::pair<QString, QString> Split(const QString& text) {
    // Only the first separator splits: "A / B / C" gives artist "A" and title "B / C".
    const qsizetype at = text.indexOf(QLatin1String(" / "));
    if (at < 0) {
        return {text, text};
    }
    return {text.left(at), text.mid(at + 3)};
}

// The byte Windows-1252 shows as this character in 0x80..0x9F, where it differs from Latin-1;
// -1 for any other character.
int Cp1252Byte(char16_t c) {
    // Entry i holds the character Windows-1252 shows for byte 0x80 + i; a 0 marks a byte with no
    // character, which the check below never matches.
    static const char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] != 0 && kHigh[i] == c) {
            return 0x80 + i;
        }
    }
    return -1;
}

// UTF-8 that was read as Latin-1 (or Windows-1252) and encoded to UTF-8 again: the bytes the
// characters stand for, when they are UTF-8 themselves. Nothing for any other text.
std::optional<QString> UndoDoubleUtf8(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    bool high = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // A character up to U+00FF is its own Latin-1 byte. Above that, only a character found in
        // the Windows-1252 table maps back, so any other character, e.g. U+0100, ends the attempt.
        int byte = u <= 0xFF ? int(u) : Cp1252Byte(u);
        if (byte < 0) {
            return std::nullopt;
        }
        high = high || byte >= 0x80;
        bytes.append(char(byte));
    }
    // Without a byte from 0x80 up, the text is plain ASCII and the result would be the same text.
    // Bytes that are not strict UTF-8 mean the accents were real Latin-1.
    if (!high || !CCdTextDecoder::IsStrictUtf8(bytes)) {
        return std::nullopt;
    }
    return QString::fromUtf8(bytes);
}

// "#\t150" or "#   150": one offset of the entry's "Track frame offsets" comment.
std::optional<int> OffsetComment(const QByteArray& line) {
    // With the "#" dropped and the rest trimmed, up to 9 characters remain, which keeps toInt
    // inside int range. "#   150" gives 150; "# Disc length: 2400 s" is no number and a negative
    // value is refused, so both give nothing.
    const QByteArray rest = line.mid(1).trimmed();
    if (rest.isEmpty() || rest.size() > 9) {
        return std::nullopt;
    }
    bool ok = false;
    const int value = rest.toInt(&ok);
    return ok && value >= 0 ? std::optional<int>(value) : std::nullopt;
}

} // namespace

// Valid UTF-8 is tried first. Each pass maps the characters back to bytes and keeps the result
// only when those bytes are UTF-8 again, so after at most two passes a field converted three times
// comes out right.
QString CddbReply::DecodeField(const QByteArray& bytes) {
    if (CCdTextDecoder::IsStrictUtf8(bytes)) {
        QString text = QString::fromUtf8(bytes);
        // Converted twice by some servers: undo it (once more for a third pass).
        for (int pass = 0; pass < 2; ++pass) {
            const std::optional<QString> undone = UndoDoubleUtf8(text);
            if (!undone) {
                break;
            }
            text = *undone;
        }
        return text;
    }
    QString text;
    // When the bytes are not UTF-8, CP932 is taken if the decoder reports success; Latin-1 comes
    // last and gives a character for every byte.
    if (CCdTextDecoder::DecodeCp932(bytes, &text)) {
        return text;
    }
    return QString::fromLatin1(bytes);
}

// 200 carries its one match on the status line after the code and a space. 210 lists exact matches
// and 211 inexact ones on the lines that follow, and 202 means no match. Only 211 makes the reply
// inexact.
CddbReply CddbReply::ParseQuery(const QByteArray& body) {
    const QList<QByteArray> lines = Lines(body);
    // An empty body still splits into one empty line, so the body itself is tested as well.
    if (lines.isEmpty() || body.isEmpty()) {
        return Failed(Outcome::Malformed, QStringLiteral("empty reply"));
    }
    const int status = StatusOf(lines.first());
    if (status == 202) {
        return Failed(Outcome::NotFound, QStringLiteral("no match"));
    }
    CddbReply reply;
    if (status == 200) {
        if (const auto match = MatchOf(lines.first().mid(4))) {
            reply.matches << *match;
        }
    } else if (status == 210 || status == 211) {
        for (qsizetype i = 1; i < lines.size(); ++i) {
            if (const auto match = MatchOf(lines.at(i))) {
                reply.matches << *match;
            }
        }
    } else {
        return FromStatus(status, lines.first());
    }
    // A match status with no line that parses is Malformed rather than NotFound, so the lookup
    // counts the service as failed.
    if (reply.matches.isEmpty()) {
        return Failed(Outcome::Malformed, QStringLiteral("a match status without a readable match"));
    }
    reply.outcome = Outcome::Found;
    reply.exact = status != 211;
    reply.reason = QStringLiteral("%1 %2 match(es)")
                       .arg(reply.matches.size())
                       .arg(reply.exact ? QStringLiteral("exact") : QStringLiteral("inexact"));
    return reply;
}

// Only 210 carries an entry; 401 is the server's reply for an entry it does not have. Lines
// starting with "#" are comments and any other line is KEYWORD=value, with the key trimmed and
// uppercased.
CddbReply CddbReply::ParseEntry(const QByteArray& body, int audioTracks, int allTracks, int dataInFront) {
    const QList<QByteArray> lines = Lines(body);
    if (lines.isEmpty() || body.isEmpty()) {
        return Failed(Outcome::Malformed, QStringLiteral("empty reply"));
    }
    const int status = StatusOf(lines.first());
    if (status == 401) {
        return Failed(Outcome::NotFound, Ascii(lines.first()));
    }
    if (status != 210) {
        return FromStatus(status, lines.first());
    }
    CddbReply reply;
    // A keyword may span several lines; their bytes join before they are decoded, as a character
    // may be cut between them.
    QMap<QByteArray, QByteArray> values;
    bool inOffsets = false;
    static const QRegularExpression length(QStringLiteral("^#\\s*Disc length:\\s*(\\d{1,6})"),
                                           QRegularExpression::CaseInsensitiveOption);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        if (line.startsWith('#')) {
            const std::optional<int> offset = inOffsets ? OffsetComment(line) : std::nullopt;
            // Once 100 offsets are kept, a further offset comment is no longer taken and falls
            // through, which ends the list.
            if (offset && reply.offsets.size() < 100) {
                reply.offsets << *offset;
                continue;
            }
            // A comment that gives no offset ends a running list. A header line starts one only
            // when no list is running.
            inOffsets = !inOffsets && line.toLower().contains("track frame offsets");
            // Checked on every comment, the header line included; when the length appears twice,
            // the last one wins.
            if (const QRegularExpressionMatch match = length.match(QString::fromLatin1(line));
                match.hasMatch()) {
                reply.discSeconds = match.captured(1).toInt();
            }
            continue;
        }
        // Any keyword line also ends the offsets list.
        inOffsets = false;
        const qsizetype equals = line.indexOf('=');
        // A line without "=" is skipped, and so is one whose key is empty, such as "=x".
        if (equals <= 0) {
            continue;
        }
        // For example, "TTITLE0=Long na" followed by "TTITLE0=me" gives TTITLE0 the bytes "Long
        // name".
        values[line.left(equals).trimmed().toUpper()] += line.mid(equals + 1);
    }
    if (!values.contains("DTITLE")) {
        return Failed(Outcome::Malformed, QStringLiteral("no DTITLE in the entry"));
    }
    int titles = 0;
    // Counts TTITLE0, TTITLE1, and so on while they run on without a gap, and stops past 101.
    while (titles <= 100 && values.contains("TTITLE" + QByteArray::number(titles))) {
        ++titles;
    }
    // The entry must title either the audio tracks alone or every track. A disc with 10 audio
    // tracks and 11 in all accepts 10 or 11 titles; any other count fails with both numbers in the
    // reason.
    if (audioTracks <= 0 || (titles != audioTracks && titles != allTracks)) {
        return Failed(Outcome::TrackCountDiffers,
                      QStringLiteral("the entry has %1 tracks, the disc %2")
                          .arg(titles)
                          .arg(allTracks > audioTracks ? allTracks : audioTracks));
    }
    reply.outcome = Outcome::Found;
    reply.reason = titles == audioTracks
                       ? QStringLiteral("%1 tracks").arg(titles)
                       : QStringLiteral("%1 tracks, the data track's title left out").arg(titles);
    // Decoded before unescaping, so each escape is read as characters of the decoded text.
    const auto [artist, album] = Split(Unescape(DecodeField(values.value("DTITLE"))));
    reply.names.albumArtist = DiscNames::Clean(artist);
    reply.names.album = DiscNames::Clean(album);
    // A missing DYEAR decodes from empty bytes.
    reply.year = DiscNames::Clean(DecodeField(values.value("DYEAR")));
    // On a compilation each title names its own artist.
    const bool various = reply.names.albumArtist.startsWith(QLatin1String("Various"), Qt::CaseInsensitive);
    // An entry that counts every track titles a data track in front too: the audio follow it.
    const int skip =
        titles == allTracks && titles != audioTracks ? std::clamp(dataInFront, 0, titles - audioTracks) : 0;
    // Twelve titles for 11 audio tracks behind one data track give skip 1, so TTITLE1..TTITLE11
    // are read. On an enhanced CD dataInFront is 0, so TTITLE0..TTITLE10 are read and the data
    // track's last title is dropped.
    for (int n = skip; n < skip + audioTracks; ++n) {
        const QString title = Unescape(DecodeField(values.value("TTITLE" + QByteArray::number(n))));
        // By default a track takes the album artist.
        TrackNames track{DiscNames::Clean(title), reply.names.albumArtist};
        // Only on a compilation, and only when the title has the separator; otherwise the track
        // keeps the album artist.
        if (various && title.contains(QLatin1String(" / "))) {
            const auto [trackArtist, trackTitle] = Split(title);
            track = {DiscNames::Clean(trackTitle), DiscNames::Clean(trackArtist)};
        }
        reply.names.tracks << track;
    }
    return reply;
}

// The say helper stores the reason when why is given and returns false, so that each check can end
// with return say(...). Only the first mismatch is reported.
bool CddbReply::Fits(const QList<int>& discOffsets, int discSeconds, QString* why) const {
    const auto say = [why](const QString& text) {
        if (why) {
            *why = text;
        }
        return false;
    };
    // The counts must match exactly. An entry with no offsets would fail here against any disc,
    // which is why the lookup calls Fits only when offsets are listed.
    if (offsets.size() != discOffsets.size()) {
        return say(QStringLiteral("the entry lists %1 track offsets, the disc has %2")
                       .arg(offsets.size())
                       .arg(discOffsets.size()));
    }
    for (qsizetype i = 0; i < offsets.size(); ++i) {
        // Offsets are paired by position, and each may be off by up to 150 frames, which is 2 s at
        // 75 frames a second.
        if (std::abs(offsets.at(i) - discOffsets.at(i)) > kOffsetToleranceFrames) {
            return say(QStringLiteral("track %1 starts at frame %2 in the entry, %3 on the disc")
                           .arg(i + 1)
                           .arg(offsets.at(i))
                           .arg(discOffsets.at(i)));
        }
    }
    // A length of 0 on either side skips this check.
    if (discSeconds > 0 && this->discSeconds > 0 &&
        std::abs(this->discSeconds - discSeconds) > kLengthToleranceSeconds) {
        return say(QStringLiteral("the entry's disc is %1 s long, this one %2 s")
                       .arg(this->discSeconds)
                       .arg(discSeconds));
    }
    return true;
}

#include "player/PreferenceBackupFormat.h"

#include "platform/files/Volumes.h"
#include "platform/text/Cp932.h"

#include <QFile>

namespace {

// Registry editor's notation for a REG_SZ given as its UTF-16LE bytes.
const QString kHexStringType = QStringLiteral("hex(1)");

// A backup line holds one value (at most 64 KiB of text, written as hexadecimal pairs); a longer
// line is junk and only its beginning is looked at.
constexpr qint64 kMaxLineBytes = 4 * 64 * 1024;

// Up to eight hexadecimal digits and nothing else.
std::optional<DWORD> ParseHexDword(const QString& text) {
    if (text.isEmpty() || text.size() > 8) {
        return std::nullopt;
    }
    DWORD value = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        DWORD digit = 0;
        if (u >= u'0' && u <= u'9') {
            digit = u - u'0';
        } else if (u >= u'a' && u <= u'f') {
            digit = u - u'a' + 10;
        } else if (u >= u'A' && u <= u'F') {
            digit = u - u'A' + 10;
        } else {
            return std::nullopt;
        }
        value = (value << 4) | digit;
    }
    return value;
}

// "xx,xx,..." as UTF-16LE text up to its first NUL.
std::optional<QString> ParseHexString(const QString& data) {
    const QStringList parts = data.split(QLatin1Char(','));
    if (parts.size() % 2 != 0) {
        return std::nullopt;
    }
    QByteArray bytes;
    for (const QString& part : parts) {
        if (part.size() != 2) {
            return std::nullopt;
        }
        const auto byte = ParseHexDword(part);
        if (!byte) {
            return std::nullopt;
        }
        bytes.append(static_cast<char>(*byte));
    }
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        text[i] = QChar(static_cast<char16_t>(static_cast<uchar>(bytes[2 * i]) |
                                              (static_cast<uchar>(bytes[2 * i + 1]) << 8)));
    }
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

// Code page 932 holds the text only when the system's converter gives it back unchanged: several
// characters (〜 U+301C, − U+2212, — U+2014) come back as others, and a line break would end the line.
bool FitsCodePage932Line(const QString& text) {
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        return false;
    }
    const auto bytes = CCp932::Encode(text);
    return bytes && CCp932::DecodeLenient(*bytes) == text;
}

} // namespace

const QString& CPreferenceBackupFormat::HeaderLine() {
    static const QString line = QStringLiteral("Windows Registry Editor Version 5.00");
    return line;
}

const QString& CPreferenceBackupFormat::KeyLine() {
    static const QString line =
        QStringLiteral("[HKEY_CURRENT_USER\\Software\\Microsoft\\MediaPlayer\\Preferences]");
    return line;
}

bool CPreferenceBackupFormat::HasHeader(const QStringList& lines) {
    return lines.size() >= 2 && lines[0] == HeaderLine() && lines[1] == KeyLine();
}

QString CPreferenceBackupFormat::DwordLine(const QString& name, int32_t value) {
    return QStringLiteral("\"%1\"=dword:%2")
        .arg(name)
        .arg(static_cast<DWORD>(value), 8, 16, QLatin1Char('0'));
}

QString CPreferenceBackupFormat::StringLine(const QString& name, const QString& text) {
    if (FitsCodePage932Line(text)) {
        return QStringLiteral("\"%1\"=\"%2\"").arg(name, text);
    }
    QStringList bytes;
    for (QChar c : text + QChar(0)) {
        bytes << QStringLiteral("%1").arg(c.unicode() & 0xFF, 2, 16, QLatin1Char('0'))
              << QStringLiteral("%1").arg(c.unicode() >> 8, 2, 16, QLatin1Char('0'));
    }
    return QStringLiteral("\"%1\"=%2:%3").arg(name, kHexStringType, bytes.join(QLatin1Char(',')));
}

QByteArray CPreferenceBackupFormat::Encode(const QStringList& lines) {
    QByteArray content;
    for (const QString& line : lines) {
        // Every line is either ASCII or passed the code-page check when it was made.
        content += CCp932::Encode(line).value_or(line.toLatin1()) + "\r\n";
    }
    return content;
}

std::optional<QStringList> CPreferenceBackupFormat::ReadFile(const QString& winPath, int maxLines) {
    const QString host = HostPathOf(winPath);
    if (host.isEmpty()) {
        return std::nullopt;
    }
    QFile file(host);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QStringList lines;
    while (lines.size() < maxLines && !file.atEnd()) {
        QByteArray line = file.readLine(kMaxLineBytes);
        if (line.isEmpty() && file.error() != QFileDevice::NoError) {
            break;
        }
        if (!line.endsWith('\n')) {
            // Overlong: drop the rest of this line.
            while (!file.atEnd()) {
                const QByteArray rest = file.readLine(kMaxLineBytes);
                if (rest.isEmpty() || rest.endsWith('\n')) {
                    break;
                }
            }
        }
        while (line.endsWith('\n') || line.endsWith('\r')) {
            line.chop(1);
        }
        lines << CCp932::DecodeLenient(line);
    }
    return lines;
}

std::optional<CPreferenceBackupFormat::SValue> CPreferenceBackupFormat::ParseLine(const QString& line) {
    // The registry editor's comment (our backups' sequence line): no value in it.
    if (line.startsWith(QLatin1Char(';'))) {
        return std::nullopt;
    }
    // A string line as the backup writes it, "name"="text": the text is everything between the
    // quotes, so a text holding a quote, "=" or ":" comes back whole.
    const qsizetype nameEnd = line.indexOf(QLatin1Char('"'), 1);
    if (line.startsWith(QLatin1Char('"')) && nameEnd > 1 && line.mid(nameEnd, 3) == QStringLiteral("\"=\"") &&
        line.size() >= nameEnd + 4 && line.endsWith(QLatin1Char('"'))) {
        return SValue{line.mid(1, nameEnd - 1), false, 0, line.mid(nameEnd + 3, line.size() - nameEnd - 4)};
    }

    // Otherwise: tokens separated by runs of double quotes, "=" and ":".
    QStringList tokens;
    QString token;
    for (QChar c : line) {
        if (c == QLatin1Char('"') || c == QLatin1Char('=') || c == QLatin1Char(':')) {
            if (!token.isEmpty()) {
                tokens << token;
                token.clear();
            }
        } else {
            token += c;
        }
    }
    if (!token.isEmpty()) {
        tokens << token;
    }
    if (tokens.size() < 2) {
        return std::nullopt;
    }
    if (tokens[1] == QStringLiteral("dword")) {
        const auto value = tokens.size() >= 3 ? ParseHexDword(tokens[2]) : std::nullopt;
        if (!value) {
            return std::nullopt;
        }
        return SValue{tokens[0], true, *value, {}};
    }
    if (tokens[1] == kHexStringType && tokens.size() >= 3) {
        const auto text = ParseHexString(tokens[2]);
        if (!text) {
            return std::nullopt;
        }
        return SValue{tokens[0], false, 0, *text};
    }
    return SValue{tokens[0], false, 0, tokens[1]};
}

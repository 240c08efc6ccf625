#pragma once
// The preference backup's text: the registry editor's export format ("Windows Registry Editor
// Version 5.00", the key line, then one "name"=value line per value) in code page 932 with CRLF
// line ends, as the registry editor itself can import it. Only the format lives here; which
// values go in and where the files go is the preference access's business.

#include "platform/win/WinTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class CPreferenceBackupFormat {
public:
    // One value of a line: a REG_DWORD or a REG_SZ.
    struct SValue {
        QString name;
        bool isDword = false;
        DWORD dword = 0;
        QString text;
    };

    static const QString& HeaderLine();
    static const QString& KeyLine();
    // True when the lines start with the header and the preferences key.
    static bool HasHeader(const QStringList& lines);

    static QString DwordLine(const QString& name, int32_t value);
    // A text the code page cannot hold unchanged (or holding a line break) is written as its
    // UTF-16LE bytes ("hex(1)"), so it still comes back as it was.
    static QString StringLine(const QString& name, const QString& text);
    // The file's bytes for these lines.
    static QByteArray Encode(const QStringList& lines);

    // The lines of a backup file without their line ends, at most maxLines of them (overlong
    // lines cut); nothing when the file cannot be read.
    static std::optional<QStringList> ReadFile(const QString& winPath, int maxLines);

    // The value a line gives; nothing for a line that gives none (a comment, a blank line, a name
    // without a type, a number or hexadecimal text that does not parse).
    static std::optional<SValue> ParseLine(const QString& line);
};

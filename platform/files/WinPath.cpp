/*
 * Parses Windows path text into a CWinPath and builds related paths from one. Parse checks the
 * drive prefix, splits the rest on either separator, drops empty and "." names, removes the
 * previous name for each "..", and checks the characters of every name it keeps. Parent, Child and
 * ToString then work only on that name list and the drive letter.
 */
#include "platform/files/WinPath.h"

namespace {

bool IsSeparator(QChar c) {
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

} // namespace

bool CWinPath::IsRefusedInName(QChar c) {
    if (c.unicode() < 0x20)
        return true;
    switch (c.unicode()) {
    case '\\':
    case '/':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
        return true;
    default:
        return false;
    }
}

bool CWinPath::HasWildcards(const QString& name) {
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

LONG CWinPath::Parse(const QString& text, CWinPath* path, Wildcards wildcards) {
    if (text.size() < 2 || text.at(1) != QLatin1Char(':'))
        return ERROR_BAD_PATHNAME;
    const QChar letter = text.at(0).toUpper();
    if (letter < QLatin1Char('A') || letter > QLatin1Char('Z'))
        return ERROR_BAD_PATHNAME;
    // "E:name" is relative to the drive's current folder, which this program never has.
    if (text.size() > 2 && !IsSeparator(text.at(2)))
        return ERROR_BAD_PATHNAME;

    CWinPath result;
    result.m_letter = letter;
    // Skips "E:\"; for plain "E:" the rest is empty, which leaves the path at the root.
    const QString rest = text.mid(3);
    // The size check keeps the root "E:\" from counting as a trailing separator.
    result.m_trailingSeparator = text.size() > 3 && IsSeparator(text.back());

    QStringList raw;
    QString current;
    for (QChar c : rest) {
        if (IsSeparator(c)) {
            raw.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    // The final piece is kept even when empty, so "E:\a\" splits into "a" and "", and the empty
    // one is skipped below.
    raw.append(current);

    for (int i = 0; i < raw.size(); ++i) {
        const QString& name = raw.at(i);
        // "Last" means last in the raw split, so in "E:\a*\" the wildcard name is not last (the
        // empty piece is) and is refused.
        const bool last = i == raw.size() - 1;
        if (name.isEmpty() || name == QLatin1String("."))
            continue; // "E:\a\\b" and "E:\a\.\b" mean "E:\a\b", as on Windows
        if (name == QLatin1String("..")) {
            if (result.m_names.isEmpty())
                return ERROR_BAD_PATHNAME; // would leave the drive root
            result.m_names.removeLast();
            continue;
        }
        // Wildcards are judged below, by where they stand; separators never reach here.
        for (QChar c : name) {
            // '*' and '?' pass this check and are judged by position just below.
            if (IsRefusedInName(c) && c != QLatin1Char('*') && c != QLatin1Char('?'))
                return ERROR_INVALID_NAME;
        }
        if (HasWildcards(name) && !(last && wildcards == Wildcards::AllowInLast))
            return ERROR_INVALID_NAME;
        result.m_names.append(name);
    }
    *path = result;
    return ERROR_SUCCESS;
}

CWinPath CWinPath::Parent() const {
    CWinPath parent = *this;
    if (!parent.m_names.isEmpty())
        parent.m_names.removeLast();
    // The parent of the root is the root itself.
    parent.m_trailingSeparator = false;
    return parent;
}

CWinPath CWinPath::Child(const QString& name) const {
    CWinPath child = *this;
    child.m_names.append(name);
    child.m_trailingSeparator = false;
    return child;
}

QString CWinPath::ToString() const {
    // For the root the join is empty, which yields "E:\".
    return QString(m_letter) + QLatin1String(":\\") + m_names.join(QLatin1Char('\\'));
}

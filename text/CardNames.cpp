/*
 * Builds the card paths of ripped tracks: CardAlbumFolder joins card, audio folder and a cleaned
 * album name, while CardFilePath makes the file name from the source's title and extension, checks
 * its length and re-parses it with CWinPath to prove it lies directly in the album folder.
 */
#include "text/CardNames.h"

#include "platform/files/WinPath.h"
#include "platform/win/WinTypes.h"
#include "text/TextRules.h"

namespace {

QString ValidCharacters(const QString& name) {
    QString valid = name;
    for (QChar& c : valid) {
        if (CWinPath::IsRefusedInName(c) || c.unicode() == 0x7F) // DEL shows as nothing on the player
            c = QChar(kReplacementChar);
    }
    return valid;
}

} // namespace

// Only the tail is replaced, up to the first other character: "a. b. " becomes "a. b□□"; the
// length never changes, and an empty name gets one U+25A1.
QString CardName(const QString& name) {
    QString valid = ValidCharacters(name);
    // FAT drops trailing dots and spaces, which would merge names and let ".." climb.
    for (qsizetype i = valid.size() - 1;
         i >= 0 && (valid.at(i) == QLatin1Char('.') || valid.at(i) == QLatin1Char(' ')); --i)
        valid[i] = QChar(kReplacementChar);
    if (valid.isEmpty())
        valid = QString(QChar(kReplacementChar));
    return valid;
}

QString CardAlbumFolder(const QString& cardPath, const QString& albumName) {
    return cardPath + QLatin1Char('\\') + kAudioFolder + QLatin1Char('\\') + CardName(CleanName(albumName));
}

bool CardFilePath(const QString& albumFolder, const QString& sourcePath, QString* target) {
    QString name = ValidCharacters(CleanTitle(sourcePath));
    const QString extension = ExtensionOf(sourcePath);
    if (!extension.isEmpty())
        name += QLatin1Char('.') + ValidCharacters(extension);
    name = CardName(name);
    const QString path = albumFolder + QLatin1Char('\\') + name;
    // MAX_PATH counts the terminator, so 259 code units is the longest path kept.
    if (path.size() >= MAX_PATH)
        return false;
    CWinPath parsed;
    CWinPath folder;
    if (CWinPath::Parse(path, &parsed) != ERROR_SUCCESS ||
        CWinPath::Parse(albumFolder, &folder) != ERROR_SUCCESS)
        return false;
    // Parsing must give back the same folder and leaf, and the folder must have exactly two names
    // headed by kAudioFolder.
    if (parsed.Parent().ToString() != folder.ToString() || parsed.Leaf() != name ||
        folder.Names().size() != 2 || folder.Names().first() != kAudioFolder)
        return false;
    *target = path;
    return true;
}

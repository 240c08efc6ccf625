/*
 * Reads and writes audio tags with TagLib, translating between TagLib's tag model and the engine's
 * attribute names. MP3 files are handled through their ID3v2 tag directly: known names map to text
 * frames through FrameOf, and any other name goes to a TXXX frame with that description. Other
 * formats use TagLib's generic tag, which on write accepts only title, artist, album and track.
 * Read also adds file size, type, duration and bitrate, and falls back to the file name when the
 * title is empty.
 */
#include "mediaengine/model/library/FileTags.h"

#include <QFile>
#include <QFileInfo>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tpropertymap.h>

namespace {

TagLib::String ToTag(const QString& text) {
    // The text goes through std::wstring, so non-Latin characters survive the trip in both
    // directions.
    return TagLib::String(text.toStdWString());
}

QString FromTag(const TagLib::String& text) {
    return QString::fromStdWString(text.toWString());
}

// Attribute name -> ID3v2 frame id, for the names that have a frame of their own.
const char* FrameOf(const QString& name) {
    // Matching ignores case, and several engine names share one frame. "Name" and "Title" both
    // give TIT2, so writing either one replaces the same frame.
    const QString key = name.toLower();
    if (key == QLatin1String("title") || key == QLatin1String("name")) {
        return "TIT2";
    }
    if (key == QLatin1String("artist") || key == QLatin1String("author")) {
        return "TPE1";
    }
    if (key == QLatin1String("wm/albumartist")) {
        return "TPE2";
    }
    if (key == QLatin1String("album") || key == QLatin1String("wm/albumtitle")) {
        return "TALB";
    }
    if (key == QLatin1String("wm/tracknumber")) {
        return "TRCK";
    }
    if (key == QLatin1String("wm/genre") || key == QLatin1String("genre")) {
        return "TCON";
    }
    if (key == QLatin1String("wm/year")) {
        return "TYER";
    }
    // Null means the name has no frame of its own: on MP3 it goes to a TXXX frame, and on other
    // formats it cannot be written.
    return nullptr;
}

QString FrameText(TagLib::ID3v2::Tag* tag, const char* id) {
    // A missing id gives an empty list and so empty text. When several frames share an id, only
    // the first one counts.
    const TagLib::ID3v2::FrameList frames = tag->frameListMap()[id];
    return frames.isEmpty() ? QString() : FromTag(frames.front()->toString());
}

void ReadId3(TagLib::ID3v2::Tag* tag, QMap<QString, QString>* attributes) {
    const QString title = FrameText(tag, "TIT2");
    const QString album = FrameText(tag, "TALB");
    // Every known attribute is inserted even when its frame is absent, so an older value in the
    // caller's map is overwritten with empty text.
    attributes->insert(QStringLiteral("Title"), title);
    attributes->insert(QStringLiteral("Artist"), FrameText(tag, "TPE1"));
    attributes->insert(QStringLiteral("WM/AlbumArtist"), FrameText(tag, "TPE2"));
    attributes->insert(QStringLiteral("Album"), album);
    attributes->insert(QStringLiteral("WM/AlbumTitle"), album);
    // TRCK may hold a track and a total such as "3/12"; only the part before the slash is kept,
    // giving "3".
    attributes->insert(QStringLiteral("WM/TrackNumber"),
                       FrameText(tag, "TRCK").section(QLatin1Char('/'), 0, 0));
    attributes->insert(QStringLiteral("WM/Genre"), FrameText(tag, "TCON"));
    QString year = FrameText(tag, "TYER");
    // TYER is the ID3v2.3 year frame. When it is absent, the ID3v2.4 TDRC frame is taken as it is,
    // so the value may hold more than a year.
    if (year.isEmpty()) {
        year = FrameText(tag, "TDRC");
    }
    attributes->insert(QStringLiteral("WM/Year"), year);
    for (TagLib::ID3v2::Frame* frame : tag->frameListMap()["TXXX"]) {
        auto* user = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame*>(frame);
        // The field list of a TXXX frame holds the description and then the text, so the value is
        // the second field. These frames are read last, so a TXXX described as, say, "Title"
        // overrides the value taken from TIT2.
        if (user && user->fieldList().size() >= 2) {
            attributes->insert(FromTag(user->description()), FromTag(user->fieldList()[1]));
        }
    }
}

} // namespace

bool CFileTags::Read(const QString& hostPath, QMap<QString, QString>* attributes, QString* error) {
    QString ignored;
    // A null error pointer is redirected to a local, so the rest of the function can always write
    // a reason.
    if (!error) {
        error = &ignored;
    }
    const QFileInfo info(hostPath);
    // Folders and missing paths fail here, before TagLib is called.
    if (!info.isFile()) {
        *error = QStringLiteral("no file %1").arg(hostPath);
        return false;
    }
    // FileSize, FileType and MediaType come from the file system and the suffix. They are set even
    // when TagLib fails below and false is returned.
    attributes->insert(QStringLiteral("FileSize"), QString::number(info.size()));
    attributes->insert(QStringLiteral("FileType"), info.suffix().toLower());
    attributes->insert(QStringLiteral("MediaType"), QStringLiteral("audio"));
    const QByteArray path = QFile::encodeName(hostPath);
    int seconds = 0;
    int bitrate = 0;
    // Only the ".mp3" suffix, in any case, is opened as MPEG to reach its ID3v2 frames. Any other
    // file goes through FileRef's own format detection.
    if (info.suffix().compare(QLatin1String("mp3"), Qt::CaseInsensitive) == 0) {
        // Accurate audio properties may read more of the file to measure the length rather than
        // estimate it.
        TagLib::MPEG::File file(path.constData(), true, TagLib::AudioProperties::Accurate);
        if (!file.isValid()) {
            *error = QStringLiteral("%1 is not an MP3 file TagLib can read").arg(hostPath);
            return false;
        }
        if (file.ID3v2Tag()) {
            ReadId3(file.ID3v2Tag(), attributes);
        }
        if (file.audioProperties()) {
            // The value stored in seconds here is in milliseconds; it is converted when Duration
            // is stored.
            seconds = file.audioProperties()->lengthInMilliseconds();
            bitrate = file.audioProperties()->bitrate();
        }
    } else {
        TagLib::FileRef file(path.constData(), true, TagLib::AudioProperties::Accurate);
        if (file.isNull()) {
            *error = QStringLiteral("%1 is not an audio file TagLib can read").arg(hostPath);
            return false;
        }
        if (TagLib::Tag* tag = file.tag()) {
            attributes->insert(QStringLiteral("Title"), FromTag(tag->title()));
            attributes->insert(QStringLiteral("Artist"), FromTag(tag->artist()));
            attributes->insert(QStringLiteral("Album"), FromTag(tag->album()));
            attributes->insert(QStringLiteral("WM/AlbumTitle"), FromTag(tag->album()));
            // A tag without a track number gives 0, which is stored as "0".
            attributes->insert(QStringLiteral("WM/TrackNumber"), QString::number(tag->track()));
        }
        if (file.audioProperties()) {
            seconds = file.audioProperties()->lengthInMilliseconds();
            bitrate = file.audioProperties()->bitrate();
        }
    }
    // For example, 245678 ms gives "245.678". TagLib's bitrate is in kilobits per second, so 320
    // becomes "320000".
    attributes->insert(QStringLiteral("Duration"), QString::number(seconds / 1000.0, 'f', 3));
    attributes->insert(QStringLiteral("Bitrate"), QString::number(bitrate * 1000));
    // An empty title falls back to the complete base name, so "Best.Of.mp3" becomes "Best.Of".
    if (attributes->value(QStringLiteral("Title")).isEmpty()) {
        attributes->insert(QStringLiteral("Title"), info.completeBaseName());
    }
    return true;
}

bool CFileTags::Write(const QString& hostPath, const QString& name, const QString& value, QString* error) {
    QString ignored;
    if (!error) {
        error = &ignored;
    }
    const QByteArray path = QFile::encodeName(hostPath);
    // The write permission is checked before TagLib opens the file, so an unwritable file fails
    // with this reason rather than at save.
    if (!QFileInfo(hostPath).isWritable()) {
        *error = QStringLiteral("%1 cannot be written").arg(hostPath);
        return false;
    }
    if (QFileInfo(hostPath).suffix().compare(QLatin1String("mp3"), Qt::CaseInsensitive) == 0) {
        // The file is opened without reading its audio properties, which a tag write does not
        // need.
        TagLib::MPEG::File file(path.constData(), false);
        if (!file.isValid()) {
            *error = QStringLiteral("%1 is not an MP3 file TagLib can read").arg(hostPath);
            return false;
        }
        // With true, TagLib creates an empty ID3v2 tag when the file has none, so tag is not null
        // here.
        TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
        if (const char* id = FrameOf(name)) {
            // Every frame with this id is removed first, so a write replaces rather than adds, and
            // an empty value just removes the attribute.
            tag->removeFrames(id);
            if (!value.isEmpty()) {
                // The tag takes ownership of a frame once it is passed to addFrame.
                auto* frame = new TagLib::ID3v2::TextIdentificationFrame(id, TagLib::String::UTF16);
                frame->setText(ToTag(value));
                tag->addFrame(frame);
            }
        } else {
            // find returns only the first TXXX frame with this description, and only that one is
            // removed.
            if (auto* old = TagLib::ID3v2::UserTextIdentificationFrame::find(tag, ToTag(name))) {
                tag->removeFrame(old);
            }
            if (!value.isEmpty()) {
                auto* frame = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::UTF16);
                frame->setDescription(ToTag(name));
                frame->setText(ToTag(value));
                tag->addFrame(frame);
            }
        }
        // Saves only the ID3v2 tag, as version 2.3. StripNone leaves any other tag in the file
        // untouched.
        if (!file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3)) {
            *error = QStringLiteral("cannot save the tag of %1").arg(hostPath);
            return false;
        }
        return true;
    }
    TagLib::FileRef file(path.constData(), false);
    if (file.isNull() || !file.tag()) {
        *error = QStringLiteral("%1 is not an audio file TagLib can read").arg(hostPath);
        return false;
    }
    // FrameOf is used here only to classify the name; "Author", for example, maps to TPE1 and so
    // sets the artist. Album artist, genre, year and every TXXX-style name are refused for files
    // other than MP3.
    const char* id = FrameOf(name);
    const QString frame = id ? QString::fromLatin1(id) : QString();
    if (frame == QLatin1String("TIT2")) {
        file.tag()->setTitle(ToTag(value));
    } else if (frame == QLatin1String("TPE1")) {
        file.tag()->setArtist(ToTag(value));
    } else if (frame == QLatin1String("TALB")) {
        file.tag()->setAlbum(ToTag(value));
    } else if (frame == QLatin1String("TRCK")) {
        // toUInt needs the whole string to be a number, so "3/12" writes track 0.
        file.tag()->setTrack(value.toUInt());
    } else {
        *error = QStringLiteral("%1 has no place in this file's tag").arg(name);
        return false;
    }
    if (!file.save()) {
        *error = QStringLiteral("cannot save the tag of %1").arg(hostPath);
        return false;
    }
    return true;
}

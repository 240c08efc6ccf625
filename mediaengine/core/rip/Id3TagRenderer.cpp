/*
 * Builds an ID3v2 tag in memory from TrackTags and returns its rendered bytes. AddText adds one
 * UTF-16 text frame per non-empty field, the TOC goes into a user text frame described as "TOC",
 * and the tag is rendered as version 2.3.
 */
#include "mediaengine/core/rip/Id3TagRenderer.h"

#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>

namespace {

void AddText(TagLib::ID3v2::Tag* tag, const char* frameId, const QString& value) {
    if (value.isEmpty()) {
        return;
    }
    auto* frame =
        new TagLib::ID3v2::TextIdentificationFrame(TagLib::ByteVector(frameId), TagLib::String::UTF16);
    // The QString passes through UTF-8 into TagLib's String, so Japanese text keeps every
    // character.
    frame->setText(TagLib::String(value.toUtf8().constData(), TagLib::String::UTF8));
    tag->addFrame(frame); // the tag owns its frames
}

} // namespace

QByteArray CId3TagRenderer::Render(const TrackTags& tags) {
    TagLib::ID3v2::Tag tag;
    AddText(&tag, "TIT2", tags.title);
    AddText(&tag, "TPE1", tags.artist);
    AddText(&tag, "TALB", tags.album);
    AddText(&tag, "TPE2", tags.albumArtist);
    // A track number of 0 or less is left out.
    if (tags.trackNumber > 0) {
        AddText(&tag, "TRCK", QString::number(tags.trackNumber));
    }
    if (!tags.toc.isEmpty()) {
        auto* frame = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::UTF16);
        frame->setDescription(TagLib::String("TOC", TagLib::String::Latin1));
        frame->setText(TagLib::String(tags.toc.toUtf8().constData(), TagLib::String::UTF8));
        tag.addFrame(frame);
    }
    const TagLib::ByteVector data = tag.render(TagLib::ID3v2::v3);
    return QByteArray(data.data(), static_cast<qsizetype>(data.size()));
}

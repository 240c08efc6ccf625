/*
 * Turns DiscNames into the compact JSON kept in the cache and reads it back, passing every text
 * through Clean on the way in. FromJson needs an object with a tracks array; a missing or
 * non-string field becomes an empty name.
 */
#include "mediaengine/core/lookup/DiscNames.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QByteArray DiscNames::ToJson() const {
    QJsonArray list;
    for (const TrackNames& track : tracks) {
        list.append(
            QJsonObject{{QStringLiteral("title"), track.title}, {QStringLiteral("artist"), track.artist}});
    }
    const QJsonObject root{{QStringLiteral("album"), album},
                           {QStringLiteral("albumArtist"), albumArtist},
                           {QStringLiteral("source"), source},
                           {QStringLiteral("tracks"), list}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<DiscNames> DiscNames::FromJson(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    if (!root.value(QStringLiteral("tracks")).isArray()) {
        return std::nullopt;
    }
    DiscNames names;
    names.album = Clean(root.value(QStringLiteral("album")).toString());
    names.albumArtist = Clean(root.value(QStringLiteral("albumArtist")).toString());
    names.source = Clean(root.value(QStringLiteral("source")).toString());
    // A track entry that is not an object still counts, as a track with an empty title and artist.
    for (const QJsonValue& value : root.value(QStringLiteral("tracks")).toArray()) {
        const QJsonObject track = value.toObject();
        names.tracks.append({Clean(track.value(QStringLiteral("title")).toString()),
                             Clean(track.value(QStringLiteral("artist")).toString())});
    }
    // An audio CD holds 1 to 99 tracks, so any other count is refused as unreadable.
    if (names.tracks.isEmpty() || names.tracks.size() > 99) {
        return std::nullopt;
    }
    return names;
}

QString DiscNames::Clean(const QString& text) {
    QString clean;
    clean.reserve(qMin(text.size(), qsizetype(kMaxLength) + 1));
    // Control characters and line or paragraph separators become spaces, so "A\nB" becomes "A B";
    // blanks inside the text stay.
    for (QChar c : text) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            clean.append(QLatin1Char(' '));
        } else {
            clean.append(c);
        }
    }
    clean = clean.trimmed();
    if (clean.size() > kMaxLength) {
        qsizetype cut = kMaxLength;
        // If unit 255 is the first half of a surrogate pair, the cut falls at 254 so the pair
        // stays whole; a second trim removes a blank that the cut left at the end.
        if (clean.at(cut - 1).isHighSurrogate()) {
            --cut;
        }
        clean.truncate(cut);
        clean = clean.trimmed();
    }
    return clean;
}

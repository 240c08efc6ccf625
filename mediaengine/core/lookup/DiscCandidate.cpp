/*
 * Converts a DiscCandidate to and from its compact JSON object. The service and the match are
 * written by name; FromName turns a name back into the enum value at that name's index, so each
 * name table must follow its enum's declaration order. The names travel as DiscNames's own JSON,
 * nested as an object. FromJson refuses a document with an unknown service or match, or with names
 * that do not read, and it cleans or bounds the remaining fields.
 */
#include "mediaengine/core/lookup/DiscCandidate.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtGlobal>

namespace {

const char* const kServices[] = {"MusicBrainz", "CDDB"};
const char* const kMatches[] = {"DiscId", "Toc", "Stub", "CddbEntry"};

// Gives the enum value whose index holds the name, and nothing for a name not in the table, the
// empty one included.
template <class E, std::size_t N>
std::optional<E> FromName(const QString& name, const char* const (&names)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (name == QLatin1String(names[i])) {
            return E(i);
        }
    }
    return std::nullopt;
}

} // namespace

QByteArray DiscCandidate::ToJson() const {
    const QJsonObject root{{QStringLiteral("service"), QLatin1String(kServices[int(service)])},
                           {QStringLiteral("match"), QLatin1String(kMatches[int(match)])},
                           {QStringLiteral("id"), id},
                           {QStringLiteral("country"), country},
                           {QStringLiteral("year"), year},
                           {QStringLiteral("discNumber"), discNumber},
                           {QStringLiteral("discCount"), discCount},
                           {QStringLiteral("names"), QJsonDocument::fromJson(names.ToJson()).object()}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<DiscCandidate> DiscCandidate::FromJson(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    const auto service = FromName<Service>(root.value(QStringLiteral("service")).toString(), kServices);
    const auto match = FromName<Match>(root.value(QStringLiteral("match")).toString(), kMatches);
    const QJsonValue kept = root.value(QStringLiteral("names"));
    // Names that are missing or not an object refuse the candidate instead of leaving it nameless.
    const std::optional<DiscNames> names =
        kept.isObject() ? DiscNames::FromJson(QJsonDocument(kept.toObject()).toJson()) : std::nullopt;
    if (!service || !match || !names) {
        return std::nullopt;
    }
    DiscCandidate candidate;
    candidate.service = *service;
    candidate.match = *match;
    candidate.id = DiscNames::Clean(root.value(QStringLiteral("id")).toString());
    candidate.country = DiscNames::Clean(root.value(QStringLiteral("country")).toString());
    candidate.year = DiscNames::Clean(root.value(QStringLiteral("year")).toString());
    // A missing or non-numeric value reads as 0, the value for unknown, and anything outside 0..99
    // is clamped into that range.
    candidate.discNumber = qBound(0, root.value(QStringLiteral("discNumber")).toInt(), 99);
    candidate.discCount = qBound(0, root.value(QStringLiteral("discCount")).toInt(), 99);
    candidate.names = *names;
    return candidate;
}

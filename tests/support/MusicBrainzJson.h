#pragma once
// Answers in the shape of MusicBrainz's web service (version 2, JSON, disc-id lookup with
// artist-credits and recordings), for the lookup's tests.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

struct MbRelease {
    QString id;
    QString title;
    QString artist;
    QString date;
    QString country;
    QString script;
    QString discId; // the medium carries this disc id
    QStringList titles;
    // The TOC of the medium's disc (MusicBrainz's offsets and lead-out "sectors"); none without.
    QList<int> offsets = {};
    int sectors = 0;
    QString mediumTitle = {};
    int position = 1;
};

inline QJsonArray MbCredit(const QString& name) {
    return QJsonArray{
        QJsonObject{{"name", name}, {"joinphrase", ""}, {"artist", QJsonObject{{"name", name}}}}};
}

inline QByteArray MbAnswerOf(const QString& discId, const QJsonArray& list);

inline QJsonObject MbMediumJson(const MbRelease& r) {
    QJsonArray tracks;
    for (int i = 0; i < r.titles.size(); ++i) {
        tracks.append(QJsonObject{
            {"position", i + 1},
            {"number", QString::number(i + 1)},
            {"title", r.titles[i]},
            {"length", 180000},
            {"recording", QJsonObject{{"id", QStringLiteral("rec-%1").arg(i)}, {"title", r.titles[i]}}}});
    }
    QJsonObject medium{{"position", r.position},
                       {"format", "CD"},
                       {"track-count", int(r.titles.size())},
                       {"tracks", tracks}};
    if (!r.mediumTitle.isEmpty()) {
        medium["title"] = r.mediumTitle;
    }
    QJsonObject disc{{"id", r.discId.isEmpty() ? QStringLiteral("someotherdisc") : r.discId}};
    if (!r.offsets.isEmpty()) {
        QJsonArray offsets;
        for (const int offset : r.offsets) {
            offsets.append(offset);
        }
        disc["offsets"] = offsets;
        disc["offset-count"] = int(r.offsets.size());
        disc["sectors"] = r.sectors;
    }
    medium["discs"] = r.discId.isEmpty() && r.offsets.isEmpty() ? QJsonArray{} : QJsonArray{disc};
    return medium;
}

// A release whose media are `media` (each gives its titles, disc, position and own title); the
// release's own fields come from `r`.
inline QJsonObject MbReleaseJson(const MbRelease& r, const QList<MbRelease>& media) {
    QJsonArray list;
    for (const MbRelease& m : media) {
        list.append(MbMediumJson(m));
    }
    QJsonObject release{{"id", r.id},
                        {"title", r.title},
                        {"status", "Official"},
                        {"artist-credit", MbCredit(r.artist)},
                        {"media", list}};
    if (!r.date.isEmpty()) {
        release["date"] = r.date;
    }
    if (!r.country.isEmpty()) {
        release["country"] = r.country;
    }
    if (!r.script.isEmpty()) {
        release["text-representation"] = QJsonObject{{"language", "jpn"}, {"script", r.script}};
    }
    return release;
}

inline QJsonObject MbReleaseJson(const MbRelease& r) {
    return MbReleaseJson(r, {r});
}

// A disc-id answer (with the id) or, with an empty id, a TOC answer.
inline QByteArray MbAnswer(const QString& discId, const QList<MbRelease>& releases) {
    QJsonArray list;
    for (const MbRelease& r : releases) {
        list.append(MbReleaseJson(r));
    }
    return MbAnswerOf(discId, list);
}

// The answer for a disc id known only as a CD stub.
inline QByteArray MbStub(const QString& discId, const QString& title, const QString& artist,
                         const QStringList& titles) {
    QJsonArray tracks;
    for (const QString& t : titles) {
        tracks.append(QJsonObject{{"title", t}, {"artist", QJsonValue()}, {"length", 180000}});
    }
    return QJsonDocument(QJsonObject{{"id", discId},
                                     {"title", title},
                                     {"artist", artist},
                                     {"barcode", ""},
                                     {"disambiguation", ""},
                                     {"track-count", int(titles.size())},
                                     {"tracks", tracks}})
        .toJson();
}

inline QByteArray MbAnswerOf(const QString& discId, const QJsonArray& list) {
    QJsonObject root{{"releases", list}};
    if (!discId.isEmpty()) {
        root["id"] = discId;
        root["sectors"] = 70150;
    } else {
        root["release-count"] = int(list.size());
    }
    return QJsonDocument(root).toJson();
}

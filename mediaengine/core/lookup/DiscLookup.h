#pragma once
// One disc's lookup over the network: MusicBrainz by disc id, then by TOC when the id is unknown
// or only a CD stub, then a CDDB server (query, then a read of each entry it lists, kept when the
// entry's layout is the disc's). MusicBrainz may take 3/5 of the time limit, so a hanging server
// leaves CDDB its share; a 503 is asked again once, after the delay the server asks for.
// Asynchronous on the event loop of the thread it lives in; `done` is called once, on that
// thread, unless the object is destroyed first (which aborts the request under way).

#include "mediaengine/core/lookup/CddbReply.h"
#include "mediaengine/core/lookup/DiscIds.h"
#include "mediaengine/core/lookup/LookupResult.h"
#include "mediaengine/core/lookup/LookupSettings.h"
#include "mediaengine/core/lookup/MusicBrainzReply.h"

#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

class CDiscLookup : public QObject {
public:
    using Done = std::function<void(const LookupResult&)>;

    CDiscLookup(LookupSettings settings, ReleasePreference preference, QObject* parent = nullptr);
    ~CDiscLookup() override;

    void Start(const DiscIds& ids, Done done);

    // At most this many entries of a CDDB query's list are read.
    static constexpr int kMaxCddbReads = 4;

private:
    enum class Step { MusicBrainzId, MusicBrainzToc, CddbQuery, CddbRead };
    bool AsksMusicBrainz() const { return m_step == Step::MusicBrainzId || m_step == Step::MusicBrainzToc; }
    void Request(Step step, const QUrl& url);
    void SendLater(int delayMs);
    void Send();
    void Abort();
    void Answered();
    void ServiceFailed(const QString& why);
    void OnMusicBrainz(int status, const QByteArray& body);
    void MusicBrainzDone();
    void AskCddb();
    void OnCddb(int status, const QByteArray& body);
    void ReadNextCddbEntry();
    void CddbDone();
    void Finish(LookupResult::Outcome outcome, const QList<DiscCandidate>& candidates = {});
    QUrl MusicBrainzUrl(const QString& id, const QString& toc) const;
    QUrl CddbUrl(const QString& command) const;

    LookupSettings m_settings;
    ReleasePreference m_preference;
    QNetworkAccessManager* m_network;
    QTimer* m_deadline;           // the whole lookup
    QTimer* m_musicBrainzTimeout; // MusicBrainz's share of it
    QTimer* m_sendLater;          // the next request, after the service's rate or a 503's delay
    QDeadlineTimer m_end;
    QNetworkReply* m_reply = nullptr;
    DiscIds m_ids;
    Done m_done;
    Step m_step = Step::MusicBrainzId;
    QUrl m_url;
    bool m_retried = false;
    QStringList m_log;
    std::optional<DiscCandidate> m_stub;
    QList<CddbMatch> m_cddbMatches;
    qsizetype m_cddbNext = 0;
    bool m_cddbExact = false;
    QList<DiscCandidate> m_cddbFound;
    bool m_serviceFailed = false; // a service could not answer: "not found" would not be sure
    bool m_finished = false;
};

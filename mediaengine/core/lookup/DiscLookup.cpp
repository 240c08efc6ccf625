/*
 * Runs one disc lookup as a chain of HTTP requests on the object's thread: MusicBrainz by disc id,
 * then by TOC, then a CDDB query and up to kMaxCddbReads entry reads. It ends in exactly one call
 * of the Done callback. Request sets the step and the URL, SendLater waits out the shared
 * MusicBrainz gate or a retry delay, Send issues the request, and Answered routes the reply by
 * step to OnMusicBrainz or OnCddb. Two single-shot timers bound the time: one for MusicBrainz's
 * share and one for the whole. m_finished stops all further work once Finish has run, and m_reply
 * holds the one request in flight.
 */
#include "mediaengine/core/lookup/DiscLookup.h"

#include "mediaengine/Logging.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <utility>

namespace {

// MusicBrainz allows one request per second from a client: every lookup of the process shares
// this gate. Reserves the next slot and says how long to wait for it.
int MusicBrainzWaitMs(int intervalMs) {
    // With an interval of 1000, a call at t=0 waits 0 and sets next to 1000. A second call at
    // t=200 waits 800 and moves next to 2000, so callers queue up one interval apart.
    static std::mutex mutex;
    static std::chrono::steady_clock::time_point next;
    const std::lock_guard lock(mutex);
    const auto now = std::chrono::steady_clock::now();
    const auto slot = std::max(now, next);
    next = slot + std::chrono::milliseconds(intervalMs);
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(slot - now).count());
}

const char* kIncludes = "artist-credits+recordings";

// The delay a 503 asks for: Retry-After in seconds; one second (the service's rate) without it.
int RetryAfterMs(const QByteArray& header) {
    bool ok = false;
    const int seconds = header.trimmed().toInt(&ok);
    // Capped at one hour. " 5 " gives 5000, while "abc" and "-2" both give 1000.
    return ok && seconds >= 0 ? (seconds > 3600 ? 3600 * 1000 : seconds * 1000) : 1000;
}

// MusicBrainz's share of the time limit; the rest is CDDB's.
int MusicBrainzShareMs(int timeoutMs) {
    // Divides before multiplying: 10000 gives 6000, and 7 gives 3.
    return timeoutMs / 5 * 3;
}

} // namespace

CDiscLookup::CDiscLookup(LookupSettings settings, ReleasePreference preference, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_preference(std::move(preference)),
      m_network(new QNetworkAccessManager(this)), m_deadline(new QTimer(this)),
      m_musicBrainzTimeout(new QTimer(this)), m_sendLater(new QTimer(this)) {
    m_deadline->setSingleShot(true);
    m_musicBrainzTimeout->setSingleShot(true);
    m_sendLater->setSingleShot(true);
    connect(m_sendLater, &QTimer::timeout, this, &CDiscLookup::Send);
    // On the overall deadline, a stub from MusicBrainz still names the disc. Otherwise CddbDone
    // reports the CDDB entries taken so far, or Failed, since m_serviceFailed is now set.
    connect(m_deadline, &QTimer::timeout, this, [this] {
        Abort();
        m_log << QStringLiteral("no answer within %1 ms").arg(m_settings.timeoutMs);
        m_serviceFailed = true;
        // What was found so far stands; nothing more is asked.
        if (m_stub) {
            Finish(LookupResult::Outcome::Found, {*m_stub});
        } else {
            CddbDone();
        }
    });
    connect(m_musicBrainzTimeout, &QTimer::timeout, this, [this] {
        if (!AsksMusicBrainz()) {
            return;
        }
        Abort();
        m_log << QStringLiteral("MusicBrainz: no answer within its %1 ms")
                     .arg(MusicBrainzShareMs(m_settings.timeoutMs));
        m_serviceFailed = true;
        MusicBrainzDone();
    });
}

CDiscLookup::~CDiscLookup() {
    // Set first so that a queued Send or a late timer does nothing. The reply is disconnected
    // before abort, so the finished signal abort emits never reaches Answered on an object being
    // destroyed.
    m_finished = true;
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void CDiscLookup::Start(const DiscIds& ids, Done done) {
    m_ids = ids;
    m_done = std::move(done);
    // Without a MusicBrainz id no timer starts, and the callback runs at once, from inside Start.
    if (!ids.IsValid()) {
        m_log << QStringLiteral("the disc has no audio tracks to look up");
        Finish(LookupResult::Outcome::NotFound);
        return;
    }
    // m_end gives the time left for CDDB requests' backstop and retries; m_deadline ends the
    // lookup itself.
    m_end = QDeadlineTimer(m_settings.timeoutMs);
    m_deadline->start(m_settings.timeoutMs);
    m_musicBrainzTimeout->start(MusicBrainzShareMs(m_settings.timeoutMs));
    Request(Step::MusicBrainzId, MusicBrainzUrl(ids.musicBrainz, QString()));
}

// The id is percent-encoded, while the TOC goes in raw as digits and "+". A TOC lookup also asks
// for no CD stubs.
QUrl CDiscLookup::MusicBrainzUrl(const QString& id, const QString& toc) const {
    // Built as text: QUrlQuery would encode the "+" that joins the includes and the TOC.
    QString url = m_settings.musicBrainzRoot + QStringLiteral("/ws/2/discid/") +
                  QString::fromLatin1(QUrl::toPercentEncoding(id)) + QStringLiteral("?inc=") +
                  QLatin1String(kIncludes) + QStringLiteral("&fmt=json");
    if (!toc.isEmpty()) {
        url += QStringLiteral("&cdstubs=no&toc=") + toc;
    }
    // In strict mode a bad root or id gives an invalid URL, which Request reports as a failure
    // instead of sending it.
    return QUrl(url, QUrl::StrictMode);
}

QUrl CDiscLookup::CddbUrl(const QString& command) const {
    // Words join with "+", the form a space takes in a query string.
    QString words = command;
    words.replace(QLatin1Char(' '), QLatin1Char('+'));
    // hello=<user>+<host>+<client>+<version>: the user's own address, split at its "@".
    const QString hello = m_settings.cddbEmail.section(QLatin1Char('@'), 0, 0) + QLatin1Char('+') +
                          m_settings.cddbEmail.section(QLatin1Char('@'), 1) + QStringLiteral("+Ollivane+") +
                          m_settings.userAgent.section(QLatin1Char('/'), 1).section(QLatin1Char(' '), 0, 0);
    // The host is everything after the first "@". The version is userAgent's text after its first
    // "/" up to a space, so "App/2.1 (x)" gives "2.1".
    const QString separator =
        m_settings.cddbUrl.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?");
    return QUrl(m_settings.cddbUrl + separator + QStringLiteral("cmd=") + words + QStringLiteral("&hello=") +
                    hello + QStringLiteral("&proto=6"),
                QUrl::StrictMode);
}

void CDiscLookup::Request(Step step, const QUrl& url) {
    m_step = step;
    m_url = url;
    // Each new step may retry a 503 once more.
    m_retried = false;
    // An unusable URL fails the current service at once, moving on just as a network error would.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        ServiceFailed(QStringLiteral("%1 is not an HTTP address").arg(url.toString()));
        return;
    }
    SendLater(0);
}

void CDiscLookup::SendLater(int delayMs) {
    // A MusicBrainz request always reserves a slot in the shared gate, retries included; the
    // longer of the two waits is taken.
    const int gate = AsksMusicBrainz() ? MusicBrainzWaitMs(m_settings.musicBrainzIntervalMs) : 0;
    const int wait = std::max(delayMs, gate);
    if (wait <= 0) {
        Send();
        return;
    }
    m_sendLater->start(wait);
}

void CDiscLookup::Send() {
    // A send timer that fires after Finish is ignored.
    if (m_finished) {
        return;
    }
    QNetworkRequest request(m_url);
    request.setHeader(QNetworkRequest::UserAgentHeader, m_settings.userAgent);
    request.setRawHeader("Accept",
                         AsksMusicBrainz() ? QByteArray("application/json") : QByteArray("text/plain"));
    // Follows at most 3 redirects, and none that go from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(3);
    // The lookup's own timers end a request that runs out of time, and say so; this is a backstop.
    const qint64 left = AsksMusicBrainz() ? m_musicBrainzTimeout->remainingTime() : m_end.remainingTime();
    // One second past what the lookup's own timer leaves, and at least 1 ms before that: 2500 ms
    // left gives 3500.
    request.setTransferTimeout(int(std::max<qint64>(1, left) + 1000));
    m_reply = m_network->get(request);
    // The body is read in one piece at the end; one that grows beyond the limit is given up.
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // Total is -1 while the size is unknown, and then only the bytes received count. m_reply
        // is tested because an earlier signal may already have aborted the request.
        if (m_reply && (received > m_settings.maxReplyBytes || total > m_settings.maxReplyBytes)) {
            const QString host = m_url.host();
            Abort();
            ServiceFailed(
                QStringLiteral("%1 answered more than %2 bytes").arg(host).arg(m_settings.maxReplyBytes));
        }
    });
    connect(m_reply, &QNetworkReply::finished, this, &CDiscLookup::Answered);
}

void CDiscLookup::Abort() {
    m_sendLater->stop();
    // Cleared and disconnected before abort, so the finished signal abort emits reaches no slot of
    // this object.
    if (QNetworkReply* reply = std::exchange(m_reply, nullptr)) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void CDiscLookup::ServiceFailed(const QString& why) {
    m_log << why;
    m_serviceFailed = true;
    if (AsksMusicBrainz()) {
        MusicBrainzDone();
    } else {
        CddbDone();
    }
}

void CDiscLookup::Answered() {
    // Taking the reply guards against a second call. deleteLater is used because this runs inside
    // the reply's own signal.
    QNetworkReply* reply = std::exchange(m_reply, nullptr);
    if (!reply) {
        return;
    }
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // At most maxReplyBytes + 1 bytes are read; a reply that is no longer open gives an empty
    // body.
    const QByteArray body = reply->isOpen() ? reply->read(m_settings.maxReplyBytes + 1) : QByteArray();
    // Only a transport error with no HTTP status fails the service here; an HTTP error status goes
    // on to the step's handler, which decides.
    if (reply->error() != QNetworkReply::NoError && status == 0) {
        ServiceFailed(QStringLiteral("%1: %2").arg(m_url.host(), reply->errorString()));
        return;
    }
    if (status == 503 && !m_retried) {
        // Busy or rate limited: once more after the delay asked for, when it fits in the time left.
        const int delay = std::min(RetryAfterMs(reply->rawHeader("Retry-After")), m_settings.maxRetryAfterMs);
        const qint64 left = AsksMusicBrainz() ? m_musicBrainzTimeout->remainingTime() : m_end.remainingTime();
        if (delay < left) {
            m_retried = true;
            m_log << QStringLiteral("%1: HTTP 503, asked again in %2 ms").arg(m_url.host()).arg(delay);
            SendLater(delay);
            return;
        }
    }
    if (AsksMusicBrainz()) {
        OnMusicBrainz(status, body);
    } else {
        OnCddb(status, body);
    }
}

void CDiscLookup::OnMusicBrainz(int status, const QByteArray& body) {
    // A 404 or a disc that is not found moves from the id lookup to the TOC lookup, and ends
    // MusicBrainz after the TOC lookup.
    const bool byId = m_step == Step::MusicBrainzId;
    const QString what = byId ? QStringLiteral("MusicBrainz disc id") : QStringLiteral("MusicBrainz TOC");
    const auto next = [this, byId] {
        if (byId) {
            Request(Step::MusicBrainzToc, MusicBrainzUrl(QStringLiteral("-"), m_ids.MusicBrainzToc()));
        } else {
            MusicBrainzDone();
        }
    };
    if (status == 404) {
        m_log << QStringLiteral("%1: not found").arg(what);
        next();
        return;
    }
    if (status != 200) {
        ServiceFailed(QStringLiteral("%1: HTTP %2").arg(what).arg(status));
        return;
    }
    const MusicBrainzReply reply = MusicBrainzReply::Parse(body, m_ids, byId, m_preference);
    m_log << QStringLiteral("%1: %2").arg(what, reply.reason);
    switch (reply.outcome) {
    case MusicBrainzReply::Outcome::Found: {
        QList<DiscCandidate> candidates = reply.candidates;
        // A stub kept from the id lookup comes after the releases the TOC lookup found.
        if (m_stub) {
            candidates << *m_stub;
        }
        Finish(LookupResult::Outcome::Found, candidates);
        return;
    }
    case MusicBrainzReply::Outcome::Stub:
        // Names entered for this disc; a release that matches its TOC is still better.
        m_stub = reply.candidates.first();
        next();
        return;
    case MusicBrainzReply::Outcome::NotFound:
    case MusicBrainzReply::Outcome::TrackCountDiffers:
        next();
        return;
    // A body that does not read ends MusicBrainz without trying the TOC, and counts as a failure.
    case MusicBrainzReply::Outcome::Malformed:
        m_serviceFailed = true;
        MusicBrainzDone();
        return;
    }
}

void CDiscLookup::MusicBrainzDone() {
    // Stopped so that it cannot fire and abort a CDDB request.
    m_musicBrainzTimeout->stop();
    // A stub is preferred over asking CDDB at all.
    if (m_stub) {
        m_log << QStringLiteral("named from the CD stub");
        Finish(LookupResult::Outcome::Found, {*m_stub});
        return;
    }
    AskCddb();
}

void CDiscLookup::AskCddb() {
    if (m_finished) {
        return;
    }
    // With no server set, the lookup ends without asking: NotFound, or Failed if MusicBrainz
    // failed.
    if (m_settings.cddbUrl.isEmpty()) {
        CddbDone();
        return;
    }
    if (m_settings.cddbEmail.isEmpty()) {
        // Logged once per process however many lookups run; each lookup still notes it in its own
        // log.
        static std::atomic<bool> said{false};
        if (!said.exchange(true)) {
            qCInfo(lcMediaEngine).noquote()
                << "disc lookup: CDDB is not asked: its servers want the user's e-mail address, and "
                   "OLLIVANE_CDDB_EMAIL names none";
        }
        m_log << QStringLiteral("CDDB not asked (no e-mail address)");
        CddbDone();
        return;
    }
    Request(Step::CddbQuery, CddbUrl(QStringLiteral("cddb query ") + m_ids.CddbQueryArguments()));
}

void CDiscLookup::OnCddb(int status, const QByteArray& body) {
    const bool query = m_step == Step::CddbQuery;
    if (status != 200) {
        ServiceFailed(QStringLiteral("CDDB: HTTP %1").arg(status));
        return;
    }
    if (query) {
        const CddbReply reply = CddbReply::ParseQuery(body);
        m_log << QStringLiteral("CDDB query: %1").arg(reply.reason);
        switch (reply.outcome) {
        case CddbReply::Outcome::Found:
            // Only the first kMaxCddbReads matches are read, one after another, in the server's
            // order.
            m_cddbMatches = reply.matches.mid(0, kMaxCddbReads);
            m_cddbExact = reply.exact;
            ReadNextCddbEntry();
            return;
        case CddbReply::Outcome::NotFound:
        case CddbReply::Outcome::TrackCountDiffers:
            CddbDone();
            return;
        case CddbReply::Outcome::Malformed:
        case CddbReply::Outcome::ServerError:
            m_serviceFailed = true;
            CddbDone();
            return;
        }
        return;
    }
    // m_cddbNext was advanced when the read was sent, so the entry answered is the one before it.
    const CddbMatch& match = m_cddbMatches.at(m_cddbNext - 1);
    const QString entry = match.category + QLatin1Char('/') + match.discId;
    const CddbReply reply =
        CddbReply::ParseEntry(body, m_ids.audioTracks, m_ids.cddbTrackCount, m_ids.dataTracksInFront);
    QString why = reply.reason;
    if (reply.outcome == CddbReply::Outcome::Found) {
        // An entry that lists no offsets cannot be checked: only an exact match is taken then.
        const bool fits =
            reply.offsets.isEmpty() ? m_cddbExact : reply.Fits(m_ids.cddbOffsets, m_ids.cddbSeconds, &why);
        if (reply.offsets.isEmpty() && !fits) {
            why = QStringLiteral("an inexact match without track offsets");
        }
        // A taken entry keeps only the first four characters of DYEAR as its year, and its names
        // record the entry they came from.
        if (fits) {
            DiscCandidate candidate;
            candidate.service = DiscCandidate::Service::Cddb;
            candidate.match = DiscCandidate::Match::CddbEntry;
            candidate.id = entry;
            candidate.year = reply.year.left(4);
            candidate.names = reply.names;
            candidate.names.source = QStringLiteral("CDDB %1").arg(entry);
            m_cddbFound << candidate;
            m_log << QStringLiteral("CDDB read %1: %2, taken").arg(entry, why);
        } else {
            m_log << QStringLiteral("CDDB read %1: not this disc (%2)").arg(entry, why);
        }
    } else {
        m_log << QStringLiteral("CDDB read %1: %2").arg(entry, why);
        // NotFound and a track-count mismatch are ordinary misses. An entry that does not read, or
        // a server error, marks the service failed, though the remaining entries are still read.
        if (reply.outcome == CddbReply::Outcome::Malformed ||
            reply.outcome == CddbReply::Outcome::ServerError) {
            m_serviceFailed = true;
        }
    }
    ReadNextCddbEntry();
}

void CDiscLookup::ReadNextCddbEntry() {
    // Once every read is done, CddbDone reports.
    if (m_cddbNext >= m_cddbMatches.size()) {
        CddbDone();
        return;
    }
    const CddbMatch& match = m_cddbMatches.at(m_cddbNext++);
    Request(Step::CddbRead, CddbUrl(QStringLiteral("cddb read %1 %2").arg(match.category, match.discId)));
}

void CDiscLookup::CddbDone() {
    // Entries taken win even when a service failed along the way.
    if (!m_cddbFound.isEmpty()) {
        Finish(LookupResult::Outcome::Found, m_cddbFound);
        return;
    }
    // Nothing found is Failed when any service failed, so a caller can tell a disc nobody knows
    // from a lookup that could not ask.
    Finish(m_serviceFailed ? LookupResult::Outcome::Failed : LookupResult::Outcome::NotFound);
}

void CDiscLookup::Finish(LookupResult::Outcome outcome, const QList<DiscCandidate>& candidates) {
    if (m_finished) {
        return;
    }
    // Set before the timers stop and before the callback runs, so nothing they trigger starts
    // another step.
    m_finished = true;
    m_deadline->stop();
    m_musicBrainzTimeout->stop();
    Abort();
    LookupResult result;
    result.outcome = outcome;
    result.candidates = candidates;
    if (!candidates.isEmpty()) {
        // The first candidate's names are the default: MusicBrainz's releases in its order, then a
        // stub, or the CDDB entries in the order they were read.
        result.names = candidates.first().names;
    }
    result.log = m_log.join(QStringLiteral("; "));
    if (m_done) {
        // The callback may destroy this object.
        const Done done = std::move(m_done);
        done(result);
    }
}

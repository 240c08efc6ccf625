/*
 * Names a newly read CD from the answer cache or, failing that, from an online lookup on a
 * background thread, and records the user's choices among candidate names. DiscArrived reads the
 * cache on the UI thread; StartLookup groups discs by MusicBrainz id so one request serves them
 * all. The lookup thread stores the answer through its own cache handle and posts it to the UI
 * thread, where Answered names each waiting disc still alive. Choose, LookUpAgain, NamesState and
 * NamesOrigin answer the CD playlist from the same CDiscChoices state.
 */
#include "mediaengine/model/cd/DiscNamer.h"

#include "mediaengine/Logging.h"
#include "mediaengine/core/lookup/DiscIds.h"
#include "mediaengine/core/lookup/LookupResult.h"
#include "mediaengine/core/lookup/LookupThread.h"
#include "mediaengine/model/cd/CdDisc.h"
#include "platform/messages/MessageLoop.h"

#include <QDebug>

namespace {

// Nothing to fill: the disc names its album and every track itself.
bool NamesItself(const CCdDisc& disc) {
    if (disc.Info().album.isEmpty()) {
        return false;
    }
    // Only audio tracks must carry a title; an untitled data track does not send the disc to a
    // lookup.
    for (const DiscTrack& track : disc.Info().tracks) {
        if (track.audio && track.title.isEmpty()) {
            return false;
        }
    }
    return true;
}

// Every line reads "disc lookup: <id>: <text>", so one disc's history can be followed in the log.
void Log(const QString& discId, const QString& text) {
    qCInfo(lcMediaEngine).noquote() << "disc lookup:" << discId + QLatin1Char(':') << text;
}

// The UI thread reads the cache: a writer holding the file makes the read fail (the disc is then
// looked up) rather than hold the window. The lookup thread may wait longer to write.
constexpr int kReaderBusyMs = 100;
constexpr int kWriterBusyMs = 1000;

} // namespace

// The release preference is read from the locale once here and passed to every lookup.
CDiscNamer::CDiscNamer(EngineContext context, LookupSettings settings)
    : m_context(std::move(context)), m_settings(std::move(settings)),
      m_preference(ReleasePreference::FromLocale()) {}

// Stopping the lookup thread here keeps its thread from outliving the namer's members.
CDiscNamer::~CDiscNamer() {
    Shutdown();
}

// When the reader cannot open, m_writer stays null and m_cacheFile empty, so the lookup callback
// stores nothing. The writer is created but left closed; the lookup thread opens it on first use.
void CDiscNamer::OpenCache(const QString& libraryFile) {
    QString error;
    if (!m_cache.Open(libraryFile, &error, kReaderBusyMs)) {
        qCWarning(lcMediaEngine).noquote() << "disc lookup: no cache of answers:" << error;
        return;
    }
    m_cacheFile = libraryFile;
    m_writer = std::make_shared<CDiscNameCache>();
    m_choices.Open(libraryFile);
}

void CDiscNamer::Shutdown() {
    // Set first, so an answer already posted to the UI thread is dropped by Answered.
    m_stopped = true;
    if (m_thread) {
        m_thread->Stop();
        m_thread.reset();
    }
    m_waiting.clear();
}

void CDiscNamer::DiscArrived(const std::shared_ptr<CCdDisc>& disc) {
    if (m_stopped || !disc || !disc->HasDisc() || NamesItself(*disc)) {
        return;
    }
    const DiscIds ids = DiscIds::Of(disc->Info());
    if (!ids.IsValid()) {
        return;
    }
    // True when a choice the user made for this id is kept; such a disc is then never renamed from
    // the cache or the network.
    const bool chosen = m_choices.Arrived(ids.musicBrainz, *disc);
    if (chosen) {
        Log(ids.musicBrainz, QStringLiteral("named as the user chose"));
    }
    if (const std::optional<CDiscNameCache::Entry> cached = m_cache.Find(ids.musicBrainz)) {
        // A stored "not found" ends here with empty candidates, so the disc is not asked about
        // again while that entry lasts.
        if (!cached->found) {
            m_choices.Found(ids.musicBrainz, {});
            Log(ids.musicBrainz, QStringLiteral("not found when last asked, less than a day ago"));
            return;
        }
        // An entry that kept only names and no candidate list becomes a single candidate, so a
        // found disc always offers at least one choice.
        m_choices.Found(ids.musicBrainz, cached->candidates.isEmpty()
                                             ? QList<DiscCandidate>{CDiscChoices::CandidateOf(cached->names)}
                                             : cached->candidates);
        if (!chosen) {
            disc->ApplyNames(cached->names);
            Log(ids.musicBrainz,
                QStringLiteral("named from the cache (%1)%2")
                    .arg(cached->names.source, cached->stale ? QStringLiteral("; asking again") : QString()));
        }
        // A stale entry has already named the disc and falls through to a fresh lookup behind it.
        if (!cached->stale) {
            return;
        }
    }
    // Reached with no cache entry or a stale one; a user choice still outranks any answer.
    if (chosen) {
        return; // no answer could name it
    }
    LookUp(ids, disc);
}

void CDiscNamer::LookUp(const DiscIds& ids, const std::shared_ptr<CCdDisc>& disc) {
    if (!LookupSettings::OnlineAllowed()) {
        m_choices.SetLookupState(ids.musicBrainz, olsOffline);
        Log(ids.musicBrainz, QStringLiteral("not looked up: the player's preferences keep it offline"));
        return;
    }
    StartLookup(ids, disc);
}

void CDiscNamer::StartLookup(const DiscIds& ids, const std::shared_ptr<CCdDisc>& disc) {
    if (!m_context.loop) {
        return;
    }
    // Example: the same disc in two drives; the second append makes the list two long and returns,
    // and the one answer names both.
    auto& waiting = m_waiting[ids.musicBrainz];
    waiting.append(disc);
    if (waiting.size() > 1) {
        return; // asked already; the answer names this record too
    }
    m_choices.SetLookupState(ids.musicBrainz, olsBusy);
    // Made on the first lookup and reused for every later one until Shutdown.
    if (!m_thread) {
        m_thread = std::make_unique<CLookupThread>();
    }
    // Everything the lambda needs is captured here by value, so the lookup thread never reads the
    // namer's members; the weak pointer drops answers that arrive after the namer is gone.
    const std::weak_ptr<CDiscNamer> weak = weak_from_this();
    IMessageLoop* loop = m_context.loop;
    const QString id = ids.musicBrainz;
    const std::shared_ptr<CDiscNameCache> writer = m_writer;
    const QString file = m_cacheFile;
    m_thread->Lookup(ids, m_settings, m_preference,
                     [weak, loop, id, writer, file](const LookupResult& result) {
                         // On the lookup thread: the answer is kept here, and only the loop is touched.
                         if (writer && result.outcome != LookupResult::Outcome::Failed) {
                             QString error;
                             // Opened once, on the first answer to be kept, with the longer writer
                             // wait.
                             if (!writer->IsOpen() && !writer->Open(file, &error, kWriterBusyMs)) {
                                 Log(id, QStringLiteral("the answer cannot be kept: %1").arg(error));
                             }
                             // Found and NotFound answers are both stored; a Failed one never is,
                             // so a network failure leaves no negative entry behind.
                             writer->Store(id, result);
                         }
                         loop->RunOnUiThread([weak, id, result] {
                             if (const auto self = weak.lock()) {
                                 // A copy, because the test hook takes a non-const reference.
                                 LookupResult answer = result;
                                 if (self->m_answerHook) {
                                     self->m_answerHook(answer);
                                 }
                                 self->Answered(id, answer);
                             }
                         });
                     });
}

void CDiscNamer::Answered(const QString& discId, const LookupResult& result) {
    if (m_stopped) {
        return;
    }
    // Taking the entry out lets a later arrival of the same id start a new lookup.
    const QList<std::weak_ptr<CCdDisc>> waiting = m_waiting.take(discId);
    // Every non-failed outcome, NotFound included, replaces the candidates the playlist sees.
    if (result.outcome == LookupResult::Outcome::Failed) {
        m_choices.SetLookupState(discId, olsFailed);
    } else {
        m_choices.Found(discId, CDiscChoices::CandidatesOf(result));
    }
    switch (result.outcome) {
    case LookupResult::Outcome::Failed:
        Log(discId, QStringLiteral("no answer, the disc keeps its names (%1)").arg(result.log));
        return;
    case LookupResult::Outcome::NotFound:
        Log(discId, QStringLiteral("not found (%1)").arg(result.log));
        return;
    case LookupResult::Outcome::Found:
        break;
    }
    // Left as is only when every waiting disc has expired; otherwise each live disc overwrites it,
    // so the log shows the last one's outcome.
    QString outcome = QStringLiteral("the disc is no longer in its drive; kept for the next time");
    for (const std::weak_ptr<CCdDisc>& weak : waiting) {
        const std::shared_ptr<CCdDisc> disc = weak.lock();
        if (!disc) {
            continue;
        }
        if (m_choices.UserChose(discId)) {
            outcome = QStringLiteral("kept; the user's choice names the disc");
        } else if (disc->RipStarted()) {
            outcome = QStringLiteral("a rip of the disc has started: kept for the next time it is read");
        } else if (disc->ApplyNames(result.names)) {
            outcome = QStringLiteral("named");
            if (m_renamed) {
                m_renamed(disc);
            }
        } else {
            outcome = QStringLiteral("nothing left to name");
        }
    }
    Log(discId, QStringLiteral("%1 from %2 (%3)").arg(outcome, result.names.source, result.log));
}

CDiscChoices::State CDiscNamer::NamesState(const CCdDisc& disc) const {
    const DiscIds ids = DiscIds::Of(disc.Info());
    // A disc without a valid id gets a default-constructed State.
    return ids.IsValid() ? m_choices.Of(ids.musicBrainz) : CDiscChoices::State{};
}

long CDiscNamer::NamesOrigin(const CCdDisc& disc) const {
    const CDiscChoices::State state = NamesState(disc);
    // A chosen candidate outranks the disc's own names; otherwise any album name or any titled
    // audio track counts, unlike NamesItself, which needs all of them.
    if (state.chosen >= 0) {
        return state.userChose ? onoUser : onoService;
    }
    if (!disc.Info().album.isEmpty()) {
        return onoDisc;
    }
    for (const DiscTrack& track : disc.Info().tracks) {
        if (track.audio && !track.title.isEmpty()) {
            return onoDisc;
        }
    }
    return onoNone;
}

HRESULT CDiscNamer::Choose(const std::shared_ptr<CCdDisc>& disc, int index) {
    if (!disc || !disc->HasDisc()) {
        return E_FAIL;
    }
    const DiscIds ids = DiscIds::Of(disc->Info());
    const CDiscChoices::State state = m_choices.Of(ids.musicBrainz);
    // The track count must match: a candidate with 11 tracks is refused for a 12-track disc.
    if (!ids.IsValid() || index < 0 || index >= state.candidates.size() ||
        state.candidates[index].names.tracks.size() != disc->TrackCount()) {
        return E_INVALIDARG;
    }
    const DiscCandidate* chosen = m_choices.Choose(ids.musicBrainz, index);
    if (!chosen) {
        return E_INVALIDARG;
    }
    // The choice is already recorded above, so S_FALSE still keeps it for the next read.
    if (disc->RipStarted()) {
        Log(ids.musicBrainz, QStringLiteral("the user chose %1; a rip has started: kept for the next time")
                                 .arg(chosen->names.source));
        return S_FALSE;
    }
    Log(ids.musicBrainz, QStringLiteral("named as the user chose (%1)").arg(chosen->names.source));
    if (disc->ApplyChoice(chosen->names) && m_renamed) {
        m_renamed(disc);
    }
    return S_OK;
}

HRESULT CDiscNamer::LookUpAgain(const std::shared_ptr<CCdDisc>& disc) {
    // Unlike DiscArrived, neither the cache nor NamesItself is consulted.
    if (m_stopped || !disc || !disc->HasDisc()) {
        return E_FAIL;
    }
    const DiscIds ids = DiscIds::Of(disc->Info());
    if (!ids.IsValid() || !m_context.loop) {
        return E_FAIL;
    }
    if (!LookupSettings::OnlineAllowed()) {
        m_choices.SetLookupState(ids.musicBrainz, olsOffline);
        return E_ACCESSDENIED;
    }
    Log(ids.musicBrainz, QStringLiteral("asked again by the user, past the cache"));
    // When a lookup of this id is already under way, the disc only joins it, and S_OK is still
    // returned.
    StartLookup(ids, disc);
    return S_OK;
}

QString CDiscNamer::SubmissionUrl(const CCdDisc& disc) const {
    const DiscIds ids = DiscIds::Of(disc.Info());
    if (!ids.IsValid()) {
        return QString();
    }
    // Built from the configured MusicBrainz root, the disc's TOC string, its track count and its
    // id.
    return QStringLiteral("%1/cdtoc/attach?toc=%2&tracks=%3&id=%4")
        .arg(m_settings.musicBrainzRoot, ids.MusicBrainzToc(), QString::number(ids.TrackCount()),
             ids.musicBrainz);
}

void CDiscNamer::AlbumNamed(const CCdDisc& disc, const QString& album) {
    const DiscIds ids = DiscIds::Of(disc.Info());
    // A disc without a valid id keeps no album name.
    if (ids.IsValid()) {
        m_choices.AlbumNamed(ids.musicBrainz, album);
    }
}

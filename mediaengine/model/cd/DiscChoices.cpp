/*
 * Keeps each disc id's candidate list and choice in memory, and the user's choices in a store
 * opened on the library file. Arrived applies a kept choice to a newly read disc. Found merges
 * lookup answers without losing the user's pick. Choose and AlbumNamed write choices back to the
 * store.
 */
#include "mediaengine/model/cd/DiscChoices.h"

#include "mediaengine/Logging.h"
#include "mediaengine/core/lookup/LookupResult.h"
#include "mediaengine/model/cd/CdDisc.h"

#include <QDebug>

void CDiscChoices::Open(const QString& libraryFile) {
    QString error;
    if (!m_store.Open(libraryFile, &error)) {
        // A store that fails to open is only logged; the other calls go on using it as it is.
        qCWarning(lcMediaEngine).noquote() << "disc lookup: the user's choices cannot be kept:" << error;
    }
}

bool CDiscChoices::Arrived(const QString& discId, CCdDisc& disc) {
    const std::optional<DiscChoice> kept = m_store.Find(discId);
    if (!kept) {
        return false;
    }
    State& state = m_states[discId];
    if (kept->candidate) {
        state.userChose = true;
        int index = -1;
        // The last matching candidate wins. A kept candidate not in the list is appended and
        // chosen, so the disc is named from the choice even before any lookup.
        for (int i = 0; i < state.candidates.size(); ++i) {
            if (SameCandidate(state.candidates[i], *kept->candidate)) {
                index = i;
            }
        }
        if (index < 0) {
            state.candidates.append(*kept->candidate);
            index = int(state.candidates.size()) - 1;
        }
        state.chosen = index;
        disc.ApplyChoice(kept->candidate->names);
    }
    // The album the user typed is applied after the candidate's names, so it wins over the
    // candidate's album.
    if (!kept->album.isEmpty()) {
        disc.NameAlbum(kept->album);
    }
    return state.userChose;
}

void CDiscChoices::Found(const QString& discId, const QList<DiscCandidate>& candidates) {
    State& state = m_states[discId];
    state.lookup = candidates.isEmpty() ? olsNotFound : olsFound;
    // Without a user's choice that still indexes the list, the answer replaces the list and its
    // first entry is used; e.g. three candidates give chosen 0, and none gives -1.
    if (!state.userChose || state.chosen < 0 || state.chosen >= state.candidates.size()) {
        state.candidates = candidates;
        state.chosen = candidates.isEmpty() ? -1 : 0;
        state.userChose = false;
        return;
    }
    // Copied before the list is replaced. The user's candidate is found in the new answer or
    // appended at its end: with two new candidates and no match, it becomes index 2.
    const DiscCandidate mine = state.candidates[state.chosen];
    state.candidates = candidates;
    state.chosen = -1;
    for (int i = 0; i < state.candidates.size(); ++i) {
        if (SameCandidate(state.candidates[i], mine)) {
            state.chosen = i;
        }
    }
    if (state.chosen < 0) {
        state.candidates.append(mine);
        state.chosen = int(state.candidates.size()) - 1;
    }
}

const DiscCandidate* CDiscChoices::Choose(const QString& discId, int index) {
    State& state = m_states[discId];
    if (index < 0 || index >= state.candidates.size()) {
        return nullptr;
    }
    state.chosen = index;
    state.userChose = true;
    DiscChoice choice;
    // The stored choice carries only the candidate, with no album.
    choice.candidate = state.candidates[index];
    m_store.Store(discId, choice);
    return &state.candidates[index];
}

void CDiscChoices::AlbumNamed(const QString& discId, const QString& album) {
    // Keeps whatever candidate was stored and replaces only the album.
    DiscChoice choice = m_store.Find(discId).value_or(DiscChoice{});
    choice.album = album;
    m_store.Store(discId, choice);
}

QList<DiscCandidate> CDiscChoices::CandidatesOf(const LookupResult& result) {
    if (result.outcome != LookupResult::Outcome::Found) {
        return {};
    }
    if (!result.candidates.isEmpty()) {
        return result.candidates;
    }
    return {CandidateOf(result.names)};
}

DiscCandidate CDiscChoices::CandidateOf(const DiscNames& names) {
    DiscCandidate candidate;
    candidate.names = names;
    // The source reads "MusicBrainz release <id>" or "CDDB <category>/<id>".
    if (names.source.startsWith(QLatin1String("CDDB"), Qt::CaseInsensitive)) {
        candidate.service = DiscCandidate::Service::Cddb;
        candidate.match = DiscCandidate::Match::CddbEntry;
    }
    candidate.id = names.source.section(QLatin1Char(' '), -1);
    return candidate;
}

bool CDiscChoices::SameCandidate(const DiscCandidate& a, const DiscCandidate& b) {
    if (a.service != b.service) {
        return false;
    }
    // If either id is empty, candidates match on their names. With both ids, the same id with
    // another disc number is a different candidate.
    if (a.id.isEmpty() || b.id.isEmpty()) {
        return a.names == b.names;
    }
    return a.id == b.id && a.discNumber == b.discNumber;
}

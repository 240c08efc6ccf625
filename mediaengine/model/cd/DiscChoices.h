#pragma once
// What the engine knows of each disc's names beyond the names themselves, by MusicBrainz disc id:
// every candidate the lookup found, the one in use, how the disc's lookup stands, and the choice
// the user made (kept in the library database, so it names the disc again after it was taken out
// and after a restart, offline). UI thread only.

#include "mediaengine/core/lookup/DiscCandidate.h"
#include "mediaengine/core/lookup/DiscChoiceStore.h"
#include "platform/wmp/WmpDiscNames.h"

#include <QHash>
#include <QList>
#include <QString>

class CCdDisc;
struct LookupResult;

class CDiscChoices {
public:
    struct State {
        QList<DiscCandidate> candidates;
        int chosen = -1;        // index into candidates of the one the disc is named from
        bool userChose = false; // chosen by the user: it wins over every answer
        long lookup = olsNone;  // OllivaneLookupState
    };

    void Open(const QString& libraryFile);
    // The disc's state; a default one for a disc never seen.
    State Of(const QString& discId) const { return m_states.value(discId); }

    // A disc was read: names it from the user's kept choice (the candidate's names, then the album
    // the user typed). True when a chosen candidate names it, so no answer may.
    bool Arrived(const QString& discId, CCdDisc& disc);
    void SetLookupState(const QString& discId, long state) { m_states[discId].lookup = state; }
    // Names the lookup gave (now or from the cache): they become the candidates, the first in use
    // unless the user chose; a candidate the user chose stays in the list.
    void Found(const QString& discId, const QList<DiscCandidate>& candidates);
    // Whether the answer may name the disc: not when the user chose.
    bool UserChose(const QString& discId) const { return m_states.value(discId).userChose; }
    // The user chose the candidate at index: it is kept for good (with no album of the user's own).
    // Null when there is no such candidate.
    const DiscCandidate* Choose(const QString& discId, int index);
    // The user named the album: kept beside the chosen candidate.
    void AlbumNamed(const QString& discId, const QString& album);

    // The candidates of an answer; an answer without a list offers its names as the one.
    static QList<DiscCandidate> CandidatesOf(const LookupResult& result);
    static DiscCandidate CandidateOf(const DiscNames& names);
    // The same release (or entry) of the same service for the same disc.
    static bool SameCandidate(const DiscCandidate& a, const DiscCandidate& b);

private:
    CDiscChoiceStore m_store;
    QHash<QString, State> m_states;
};

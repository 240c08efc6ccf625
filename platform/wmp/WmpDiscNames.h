#pragma once
// Ours, not the player's: how the program reads where a disc's names came from, sees every
// candidate the player's lookup found (several releases, several CDDB entries), chooses one, and
// asks the services again past the player's cache. Asked of a CD playlist with QueryInterface; a
// player that does not answer it names discs on its own and the program offers no choice.

#include "platform/com/Bstr.h"
#include "platform/com/Unknown.h"
#include "platform/wmp/WmpIds.h"

// Where the disc's names come from now.
enum OllivaneNamesOrigin {
    onoNone = 0,    // the player's own placeholders ("アルバム情報なし", "トラック N")
    onoDisc = 1,    // the disc itself (CD-Text, the sheet)
    onoService = 2, // the candidate in use, as the lookup took it
    onoUser = 3,    // the candidate the user chose
};

// How the disc's lookup stands.
enum OllivaneLookupState {
    olsNone = 0,     // not looked up (the disc names itself, or it has no id)
    olsBusy = 1,     // a lookup is under way
    olsFound = 2,    // at least one candidate
    olsNotFound = 3, // no service knows the disc
    olsFailed = 4,   // no answer (no network, a server error, a timeout)
    olsOffline = 5,  // the player's preferences keep it offline
};

class IOllivaneDiscNames : public IUnknown {
public:
    virtual HRESULT get_candidateCount(long* count) = 0;
    // "Album", "Artist", "Service" ("MusicBrainz" or "CDDB"), "Country", "Year", "DiscNumber",
    // "DiscCount" (0 when unknown), "Id" (release id or CDDB "category/discid"), "Match" ("DiscId",
    // "Toc", "Stub", "CddbEntry"). E_INVALIDARG for an index out of range.
    virtual HRESULT getCandidateInfo(long index, BSTR attribute, BSTR* value) = 0;
    // The candidate the disc is named from; -1 for none.
    virtual HRESULT get_chosenCandidate(long* index) = 0;
    virtual HRESULT get_namesOrigin(long* origin) = 0;
    virtual HRESULT get_lookupState(long* state) = 0;
    // Names the disc and its tracks from the candidate and keeps the choice for the disc: it wins
    // over every later answer, also after a restart. S_FALSE when a rip of the disc has started:
    // the choice is kept and names the disc the next time it is read.
    virtual HRESULT chooseCandidate(long index) = 0;
    // Asks the services again, past the cache; the answer comes later (get_lookupState).
    // E_ACCESSDENIED when the player's preferences keep it offline.
    virtual HRESULT lookUpAgain() = 0;
    // MusicBrainz's page for adding this disc's TOC to a release; empty when the disc has no id.
    virtual HRESULT get_submissionURL(BSTR* url) = 0;
};

OLLIVANE_DEFINE_IID(IOllivaneDiscNames, OLLIVANE_IID_IOllivaneDiscNames);

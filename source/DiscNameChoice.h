#pragma once
// The disc's names as the album dialog offers them for choice: every candidate the player's lookup
// found (album, artist and where it came from), the one in use, how the lookup stands, and the
// commands: choose a candidate, look up again past the player's cache, open MusicBrainz's page for
// a disc no service knows. Read through the CD playlist's IOllivaneDiscNames; a player without it
// offers nothing and the dialog is the plain one.

#include "platform/com/ComPtr.h"
#include "platform/wmp/Wmp.h"

#include <QList>
#include <QString>

class CCDROMAcc;

class CDiscNameChoice {
public:
    struct Candidate {
        QString album;
        QString artist;
        QString where; // "MusicBrainz・JP・2001年・2枚組の1枚目"
    };

    // Reads what the player offers for the disc now in `cd`'s drive.
    explicit CDiscNameChoice(const CCDROMAcc* cd);
    // Reads it again (after a lookup answered).
    void Read();

    // The dialog shows the choice: the lookup found something, or no service knows the disc.
    // Otherwise (no lookup result: not asked, no answer, or a player without the interface) it is
    // the plain dialog.
    bool ShowsChoice() const;
    bool IsOffered() const { return m_names != nullptr; }
    const QList<Candidate>& Candidates() const { return m_candidates; }
    int Chosen() const { return m_chosen; }
    long LookupState() const { return m_state; }
    long Origin() const { return m_origin; }
    bool IsBusy() const { return m_state == olsBusy; }
    // No service knows the disc: MusicBrainz's submission page is offered.
    bool OffersSubmission() const { return m_state == olsNotFound && !m_submissionUrl.isEmpty(); }
    QString SubmissionUrl() const { return m_submissionUrl; }

    // The candidate's line in the list: album, artist, where it came from, the one in use marked.
    QString ListText(int index) const;
    // Where the names came from, or how the lookup stands.
    QString StatusText() const;

    // Names the disc from the candidate (kept by the player for the disc); false when refused.
    bool Choose(int index);
    // Asks the services again past the cache; false when the player refused (e.g. kept offline).
    bool LookUpAgain();
    // Opens the submission page in the desktop's browser; false when there is none or it failed.
    bool OpenSubmissionPage() const;

private:
    const CCDROMAcc* m_cd;
    ComPtr<IOllivaneDiscNames> m_names;
    QList<Candidate> m_candidates;
    int m_chosen = -1;
    long m_state = olsNone;
    long m_origin = onoNone;
    QString m_submissionUrl;
};

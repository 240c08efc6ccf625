/*
 * Reads the disc-name candidates from the drive's playlist into a cached list of album, artist and
 * where-from text. Along with it, it keeps the chosen index, lookup state, name origin and
 * submission URL, and builds the list and status texts a chooser shows. Read runs at construction
 * and again after LookUpAgain. Choose passes the index to the candidates object without rereading,
 * so the cached chosen index and texts stay as they were until Read runs again.
 */
#include "source/DiscNameChoice.h"

#include "platform/com/ComBSTR.h"
#include "platform/system/SystemServices.h"
#include "resources/StringIds.h"
#include "resources/StringTable.h"
#include "source/CDROMAcc.h"

#include <QStringList>

namespace {

// A failed info call gives an empty string, so an attribute the candidate lacks simply drops out
// of the texts built from it.
QString Info(IOllivaneDiscNames* names, long index, const char* attribute) {
    CComBSTR value;
    if (FAILED(names->getCandidateInfo(index, CComBSTR(QString::fromLatin1(attribute)), &value))) {
        return QString();
    }
    return value.ToQString();
}

QString Where(IOllivaneDiscNames* names, long index) {
    QStringList parts;
    for (const char* attribute : {"Service", "Country"}) {
        const QString value = Info(names, index, attribute);
        if (!value.isEmpty()) {
            parts << value;
        }
    }
    const QString year = Info(names, index, "Year");
    if (!year.isEmpty()) {
        parts << LoadString(IDS_CANDIDATE_YEAR).arg(year);
    }
    const int disc = Info(names, index, "DiscNumber").toInt();
    const int discs = Info(names, index, "DiscCount").toInt();
    // The disc part needs a positive disc number and more than one disc: "2" of "3" is shown, but
    // 1 of 1 is not. Text that is not a number reads as 0 and is left out.
    if (disc > 0 && discs > 1) {
        parts << LoadString(IDS_CANDIDATE_DISC).arg(disc).arg(discs);
    }
    return parts.join(QStringLiteral("・"));
}

} // namespace

CDiscNameChoice::CDiscNameChoice(const CCDROMAcc* cd) : m_cd(cd) {
    Read();
}

// Everything is reset before the query, so a missing candidates object or a failed call leaves an
// empty list with nothing chosen. A failed count reads as no candidates.
void CDiscNameChoice::Read() {
    m_names = m_cd ? m_cd->DiscNameCandidates() : nullptr;
    m_candidates.clear();
    m_chosen = -1;
    m_state = olsNone;
    m_origin = onoNone;
    m_submissionUrl.clear();
    if (!m_names) {
        return;
    }
    long count = 0;
    if (FAILED(m_names->get_candidateCount(&count))) {
        count = 0;
    }
    for (long i = 0; i < count; ++i) {
        m_candidates.append(
            {Info(m_names.Get(), i, "Album"), Info(m_names.Get(), i, "Artist"), Where(m_names.Get(), i)});
    }
    long chosen = -1;
    // A chosen index outside the candidate list stays −1, which keeps the m_candidates[m_chosen]
    // read in StatusText within range.
    if (SUCCEEDED(m_names->get_chosenCandidate(&chosen)) && chosen >= 0 && chosen < count) {
        m_chosen = int(chosen);
    }
    if (FAILED(m_names->get_lookupState(&m_state))) {
        m_state = olsNone;
    }
    if (FAILED(m_names->get_namesOrigin(&m_origin))) {
        m_origin = onoNone;
    }
    CComBSTR url;
    if (SUCCEEDED(m_names->get_submissionURL(&url))) {
        m_submissionUrl = url.ToQString();
    }
}

// Besides a non-empty list, a not-found lookup with no candidates also counts as showing the
// choice.
bool CDiscNameChoice::ShowsChoice() const {
    return m_names && (!m_candidates.isEmpty() || m_state == olsNotFound);
}

QString CDiscNameChoice::ListText(int index) const {
    if (index < 0 || index >= m_candidates.size()) {
        return QString();
    }
    const Candidate& c = m_candidates[index];
    QString text = c.artist.isEmpty() ? c.album : LoadString(IDS_CANDIDATE_NAMES).arg(c.album, c.artist);
    if (!c.where.isEmpty()) {
        text += QStringLiteral("（%1）").arg(c.where);
    }
    if (index == m_chosen) {
        text += LoadString(IDS_CANDIDATE_IN_USE);
    }
    return text;
}

// A busy lookup always shows the busy text. For not-found, failed or offline lookups, their
// message appears only while nothing is chosen; otherwise the chosen candidate's source is shown,
// in its own wording when the user picked it. With nothing chosen, only disc-origin names give a
// text.
QString CDiscNameChoice::StatusText() const {
    switch (m_state) {
    case olsBusy:
        return LoadString(IDS_LOOKUP_BUSY);
    case olsNotFound:
        if (m_chosen < 0) {
            return LoadString(IDS_LOOKUP_NOT_FOUND);
        }
        break;
    case olsFailed:
        if (m_chosen < 0) {
            return LoadString(IDS_LOOKUP_FAILED);
        }
        break;
    case olsOffline:
        if (m_chosen < 0) {
            return LoadString(IDS_LOOKUP_OFFLINE);
        }
        break;
    default:
        break;
    }
    if (m_chosen >= 0) {
        const QString where = m_candidates[m_chosen].where;
        return LoadString(m_origin == onoUser ? IDS_NAMES_FROM_CHOSEN : IDS_NAMES_FROM).arg(where);
    }
    return m_origin == onoDisc ? LoadString(IDS_NAMES_FROM_DISC) : QString();
}

bool CDiscNameChoice::Choose(int index) {
    return m_names && SUCCEEDED(m_names->chooseCandidate(index));
}

bool CDiscNameChoice::LookUpAgain() {
    if (!m_names) {
        return false;
    }
    const HRESULT hr = m_names->lookUpAgain();
    // Reread whatever the lookup returned, so the cached state matches what the candidates object
    // now holds.
    Read();
    return SUCCEEDED(hr);
}

bool CDiscNameChoice::OpenSubmissionPage() const {
    if (!OffersSubmission()) {
        return false;
    }
    // ShellExecute reports success with a value greater than 32.
    return ShellExecute(nullptr, QStringLiteral("open"), m_submissionUrl, QString(), QString(), 1) > 32;
}

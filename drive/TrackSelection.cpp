/*
 * Keeps chosen tracks as bits, bit n-1 for track n: Take copies ticks from at most 99 rows, and
 * IsChosen refuses numbers outside 1..99 before indexing.
 */
#include "drive/TrackSelection.h"

#include "drive/TrackListView.h"

#include <algorithm>

void CTrackSelection::Take(const ITrackListView& list, bool allChosen) {
    if (allChosen) {
        m_chosen.set();
        return;
    }
    const int rows = std::min(list.GetItemCount(), kMaxTracks);
    for (int i = 0; i < rows; ++i) {
        m_chosen[std::size_t(i)] = list.GetCheck(i);
    }
}

bool CTrackSelection::IsChosen(int trackNumber) const {
    return trackNumber >= 1 && trackNumber <= kMaxTracks && m_chosen[std::size_t(trackNumber - 1)];
}

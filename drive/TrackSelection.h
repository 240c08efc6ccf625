#pragma once
// The tracks the user chose: the one record that everything asking reads (the checks before a
// job, the rip's tags, the copy, a refill of the list that keeps the ticks). The track list shows
// the ticks and the user edits them there; the record is taken from its rows when a job starts and
// before the list is filled again.

#include <bitset>

class ITrackListView;

class CTrackSelection {
public:
    // A disc has at most 99 tracks.
    static constexpr int kMaxTracks = 99;

    // Takes the ticks of the list's rows (row n is track n + 1, up to 99 rows), or chooses every
    // track with allChosen. Tracks beyond the list's rows keep what they had.
    void Take(const ITrackListView& list, bool allChosen);
    // Track 1..99 is chosen; false for any other number.
    bool IsChosen(int trackNumber) const;

private:
    std::bitset<kMaxTracks> m_chosen;
};

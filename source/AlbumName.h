#pragma once
// The rules of the album name dialog: the name field starts with the disc's title ("情報なし" for a
// disc without album data) and takes at most 26 code units; only a name that is not empty renames
// the disc.

#include <QString>

class CCDROMAcc;
class CDiscNameChoice;

class CAlbumName {
public:
    static constexpr int kLimit = 26;

    // The text the name field starts with; empty without a CD source.
    static QString ForEditing(const CCDROMAcc* cd);
    // Renames the disc (when there is a CD source); false, and nothing happens, for an empty name.
    static bool Confirm(CCDROMAcc* cd, const QString& name);
    // With the candidate list: a candidate picked there other than the one in use names the disc
    // first (picked -1: none); the name then renames the album only when it is not the disc's title
    // already, so a candidate's album stays the candidate's.
    static bool Confirm(CCDROMAcc* cd, const QString& name, CDiscNameChoice& choice, int picked);
};

/*
 * Applies the album name dialog's rules: the starting text swaps the no-album marker for "情報なし",
 * and only a non-empty name is confirmed.
 */
#include "source/AlbumName.h"

#include "source/CDROMAcc.h"
#include "source/DiscNameChoice.h"

QString CAlbumName::ForEditing(const CCDROMAcc* cd) {
    QString title = cd ? cd->GetAlbumTitle() : QString();
    title.replace(CCDROMAcc::kNoAlbumName, QStringLiteral("情報なし"));
    return title;
}

bool CAlbumName::Confirm(CCDROMAcc* cd, const QString& name) {
    if (name.isEmpty()) {
        return false;
    }
    if (cd) {
        cd->SetAlbumTitle(name);
    }
    return true;
}

bool CAlbumName::Confirm(CCDROMAcc* cd, const QString& name, CDiscNameChoice& choice, int picked) {
    if (name.isEmpty()) {
        return false;
    }
    // Without a CD source a non-empty name still counts as confirmed.
    if (!cd) {
        return true;
    }
    if (picked >= 0 && picked != choice.Chosen()) {
        choice.Choose(picked);
    }
    // A field left as shown keeps the picked candidate's album instead of overwriting it.
    if (name != ForEditing(cd)) {
        cd->SetAlbumTitle(name);
    }
    return true;
}

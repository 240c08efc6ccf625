#include "source/AlbumName.h"

#include "source/CDROMAcc.h"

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

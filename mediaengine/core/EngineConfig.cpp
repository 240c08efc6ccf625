#include "mediaengine/core/EngineConfig.h"

#include <QDir>
#include <QStandardPaths>

QString DefaultMediaEngineDir() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) {
        base = QDir::homePath() + QStringLiteral("/.local/share");
    }
    return base + QStringLiteral("/Ollivane/engine");
}

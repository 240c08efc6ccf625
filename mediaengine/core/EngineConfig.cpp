/*
 * Works out the engine's default data folder and reads the rip-ahead switch from the environment.
 */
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

bool RipAheadAllowedByEnvironment() {
    // Unset or empty counts as allowed; case and surrounding spaces are ignored, so " Off " turns
    // it off.
    const QString value = qEnvironmentVariable("OLLIVANE_RIP_AHEAD").trimmed().toLower();
    return value != QLatin1String("0") && value != QLatin1String("off") && value != QLatin1String("no") &&
           value != QLatin1String("false");
}

#pragma once
// How the engine is set up: where it keeps its data, the version it answers, its faults, backends
// and lookup servers, and how often it looks at the sandbox's media.

#include "mediaengine/MediaEngineBackends.h"
#include "mediaengine/MediaEngineFaults.h"
#include "mediaengine/core/lookup/LookupSettings.h"

#include <QString>
#include <functional>
#include <optional>

struct LookupResult;

struct MediaEngineConfig {
    // Folder of the engine's data; created when missing.
    QString engineDir;
    // What get_versionInfo answers; the number before the first "." is the major version, which
    // decides whether a drive offers IWMPCdromRip (11 and later).
    QString version = QStringLiteral("11.0.5721.5145");
    MediaEngineFaults faults;
    // Empty functions are filled with the real disc reader and rip job by RegisterMediaEngine.
    MediaEngineBackends backends;
    // Where discs are looked up; empty: the public services, or those the environment names.
    std::optional<LookupSettings> lookup;
    // A disc is ripped into a cache of the engine's own as soon as it arrives, when the player's
    // preferences are set to rip MP3, so that a rip asked for later only tags what is there.
    // OLLIVANE_RIP_AHEAD=0 in the environment turns it off whatever this says.
    bool ripAhead = true;
    // The most audio that cache keeps, of all discs together.
    qint64 ripAheadLimitBytes = 1024LL * 1024 * 1024;
    // Tests: changes each lookup answer before the engine takes it in (to offer several candidates).
    std::function<void(LookupResult&)> answerHook;
};

inline constexpr unsigned kMediaPollMs = 1000;

// The host's engine folder: "<user data folder>/Ollivane/engine".
QString DefaultMediaEngineDir();
// Whether the environment lets the engine rip ahead (OLLIVANE_RIP_AHEAD, on unless "0", "off",
// "no" or "false").
bool RipAheadAllowedByEnvironment();

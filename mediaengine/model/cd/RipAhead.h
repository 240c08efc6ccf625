#pragma once
// Rips a disc ahead, into a cache of the engine's own, as soon as it arrives: most of a job's wait
// is the rip, and the disc sits in the drive while the user ticks tracks. A rip asked for later
// takes each track the cache holds whole (see RipRequest) and reads only the rest.
//
// It runs only when the player's preferences are set to rip MP3 (as the program sets them) and
// the setting allows it; one disc at a time, one encoder at the lowest priority. While the user's
// own rip runs, and afterwards until that rip's files have left the library again (the program's
// copy and clean-up), a rip ahead of another disc is held; one of the same disc stops, and the
// user's rip takes the tracks it finished and reads the rest. A read error is no error to anyone:
// that track is simply not cached.
//
// A disc's files go a while after it left the drive (unless it came back), all of them when the
// engine ends, and at the start what a killed run left. UI thread only; the rip's own threads only
// add files to the cache.

#include "mediaengine/MediaEngineBackends.h"
#include "mediaengine/core/EngineContext.h"
#include "platform/win/WinTypes.h"

#include <QChar>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>

class CCdDisc;
class CEngineLibrary;
class CRipAheadCache;
class CRipHold;

class CRipAhead : public std::enable_shared_from_this<CRipAhead> {
public:
    struct Settings {
        bool enabled = true;
        qint64 limitBytes = 1024LL * 1024 * 1024;
        DWORD forgetAfterMs = 5 * 60 * 1000; // a disc's files stay this long after it left
        DWORD holdAtMostMs = 10 * 60 * 1000; // longest hold after the user's rip ended
    };

    // `folder`: the cache's folder in the engine's data.
    CRipAhead(EngineContext context, MediaEngineBackends backends, std::shared_ptr<CEngineLibrary> library,
              QString folder, Settings settings);
    ~CRipAhead();
    CRipAhead(const CRipAhead&) = delete;
    CRipAhead& operator=(const CRipAhead&) = delete;

    // Opens the cache, sweeping what killed runs left.
    void Start();
    // Stops the rip ahead and deletes the cache.
    void Shutdown();

    // A disc was read into a drive: it is ripped ahead when allowed.
    void DiscArrived(const std::shared_ptr<CCdDisc>& disc);
    // The disc of that drive went: its rip ahead stops, its files go later.
    void DiscGone(QChar letter);
    // From the engine's poll: lets a hold go and forgets discs gone for good.
    void Tick();

    // The user's rip of `disc` starts: `request` gets the cache and the join of a rip ahead of
    // that disc; a rip ahead of another disc is held.
    void UserRipStarting(const std::shared_ptr<CCdDisc>& disc, RipRequest* request);
    // That rip ended; `entries` are the library entries it made. The hold lasts until they are
    // gone from the library (or the longest hold passed).
    void UserRipEnded(const QList<qint64>& entries);

    bool IsRipping() const { return m_run != nullptr; }
    const std::shared_ptr<CRipAheadCache>& Cache() const { return m_cache; }

private:
    struct Run {
        std::shared_ptr<CCdDisc> disc;
        QString identity;
        std::shared_ptr<CRipHold> hold;
        std::shared_ptr<IRipRun> rip;
        bool joined = false; // the user's rip took it over: never held
        unsigned serial = 0;
    };

    void StartNext();
    bool StartRun(const std::shared_ptr<CCdDisc>& disc);
    void RunEnded(unsigned serial);
    bool Holding() const { return m_userRip || m_holdAfterRip; }
    void SetHold(bool held);

    EngineContext m_context;
    MediaEngineBackends m_backends;
    std::shared_ptr<CEngineLibrary> m_library;
    QString m_folder;
    Settings m_settings;
    std::shared_ptr<CRipAheadCache> m_cache;
    std::unique_ptr<Run> m_run;
    QList<std::weak_ptr<CCdDisc>> m_waiting;
    QMap<QChar, QString> m_present; // drive letter -> identity of the disc in it
    QMap<QString, DWORD> m_gone;    // identity -> when it left
    bool m_userRip = false;
    bool m_holdAfterRip = false;
    QList<qint64> m_userEntries;
    DWORD m_userRipEnded = 0;
    unsigned m_serial = 0;
};

#pragma once
// Names the discs the drives read: from the cache at once (before anyone hears of the disc), else
// from the network on the lookup thread, never holding up the UI thread. An answer that arrives
// fills what the disc and the program left unnamed and is reported through `renamed`, as any
// change of the disc's names is; it is kept in the cache either way, written on the lookup thread
// (the rip tool may hold the database a while). A cached answer that is due to be asked again
// names the disc at once and is looked up again behind it. Once a rip of the disc has
// started, an answer is only kept: the disc is named by it the next time it is read, never under
// a job. The player's preferences can forbid going online. UI thread only.

#include "mediaengine/core/EngineContext.h"
#include "mediaengine/core/lookup/DiscNameCache.h"
#include "mediaengine/core/lookup/LookupSettings.h"
#include "mediaengine/core/lookup/MusicBrainzReply.h"
#include "mediaengine/model/cd/DiscChoices.h"
#include "platform/win/WinTypes.h"

#include <QHash>
#include <QList>
#include <functional>
#include <memory>

class CCdDisc;
class CLookupThread;
struct DiscIds;
struct LookupResult;

class CDiscNamer : public std::enable_shared_from_this<CDiscNamer> {
public:
    using Renamed = std::function<void(const std::shared_ptr<CCdDisc>&)>;

    CDiscNamer(EngineContext context, LookupSettings settings);
    ~CDiscNamer();
    CDiscNamer(const CDiscNamer&) = delete;
    CDiscNamer& operator=(const CDiscNamer&) = delete;

    // The cache lives in the library's database file; without it every disc is looked up anew.
    void OpenCache(const QString& libraryFile);
    void SetRenamed(Renamed renamed) { m_renamed = std::move(renamed); }
    void DiscArrived(const std::shared_ptr<CCdDisc>& disc);
    // Aborts the lookups under way; nothing is reported after it.
    void Shutdown();

    // --- the user's word on a disc's names (asked through the CD playlist) ---
    CDiscChoices::State NamesState(const CCdDisc& disc) const;
    // OllivaneNamesOrigin.
    long NamesOrigin(const CCdDisc& disc) const;
    // Names the disc from the candidate and keeps the choice; S_FALSE when a rip of it has
    // started (kept for the next time it is read), E_INVALIDARG for no such candidate.
    HRESULT Choose(const std::shared_ptr<CCdDisc>& disc, int index);
    // Asks the services again, past the cache. E_ACCESSDENIED when the player's preferences keep
    // it offline, E_FAIL for a disc without an id.
    HRESULT LookUpAgain(const std::shared_ptr<CCdDisc>& disc);
    // MusicBrainz's page that adds the disc's TOC to a release; empty without an id.
    QString SubmissionUrl(const CCdDisc& disc) const;
    // The user named the disc's album: kept with the disc's choice.
    void AlbumNamed(const CCdDisc& disc, const QString& album);
    // Tests: changes each answer before it is taken in.
    void SetAnswerHook(std::function<void(LookupResult&)> hook) { m_answerHook = std::move(hook); }

private:
    void LookUp(const DiscIds& ids, const std::shared_ptr<CCdDisc>& disc);
    void Answered(const QString& discId, const LookupResult& result);
    void StartLookup(const DiscIds& ids, const std::shared_ptr<CCdDisc>& disc);

    EngineContext m_context;
    LookupSettings m_settings;
    ReleasePreference m_preference;
    CDiscNameCache m_cache; // read on the UI thread, never waiting long for the file
    // Opened and written on the lookup thread only.
    std::shared_ptr<CDiscNameCache> m_writer;
    QString m_cacheFile;
    std::unique_ptr<CLookupThread> m_thread;
    Renamed m_renamed;
    // The discs waiting for the answer of a lookup under way, by disc id.
    QHash<QString, QList<std::weak_ptr<CCdDisc>>> m_waiting;
    bool m_stopped = false;
    CDiscChoices m_choices;
    std::function<void(LookupResult&)> m_answerHook;
};

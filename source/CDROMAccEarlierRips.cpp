// The earlier rips of a disc: out of the library and into the work folder before a job, back after
// it; the library entries whose file is gone; and at the start after a crash, the replay of a job's
// journal left in the work folder.

#include "source/CDROMAcc.h"

#include "drive/PlayerContext.h"
#include "platform/files/FileOps.h"
#include "platform/files/FileSearch.h"
#include "platform/files/KnownFolders.h"
#include "platform/win/LastError.h"
#include "source/EarlierRips.h"
#include "source/MediaInfo.h"
#include "source/RipFolderTree.h"
#include "text/TextRules.h"

#include <algorithm>
#include <memory>

namespace {

// The size of a file as the file system lists it; -1 when it cannot be listed.
qint64 FileSize(const QString& path) {
    WIN32_FIND_DATA data;
    const HANDLE search = FindFirstFile(path, &data);
    if (search == INVALID_HANDLE_VALUE)
        return -1;
    FindClose(search);
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return -1;
    return qint64((quint64(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

bool IsFolder(const QString& path) {
    const DWORD attributes = GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Files waiting in the work folder that the journal does not list, so no start brings them back:
// the earlier rips a damaged journal named (it was kept aside, never acted on). The journal's own
// files and unfinished copies are none of them.
int UnlistedWorkFiles(const CSetAsideJournal& journal) {
    WIN32_FIND_DATA data;
    const HANDLE search = FindFirstFile(journal.WorkFolder() + QStringLiteral("\\*.*"), &data);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    int count = 0;
    do {
        const QString name = data.cFileName;
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !CSetAsideJournal::IsPlainWorkName(name))
            continue;
        const bool listed = std::any_of(journal.Entries().begin(), journal.Entries().end(),
                                        [&name](const SetAsideEntry& entry) {
                                            return entry.workName.compare(name, Qt::CaseInsensitive) == 0;
                                        });
        count += listed ? 0 : 1;
    } while (FindNextFile(search, &data));
    FindClose(search);
    return count;
}

bool IsMissingError(DWORD error) {
    return error == DWORD(ERROR_FILE_NOT_FOUND) || error == DWORD(ERROR_PATH_NOT_FOUND);
}

// An entry of a folder search that is the folder itself or its parent.
bool IsDotEntry(const QString& name) {
    return name == QLatin1String(".") || name == QLatin1String("..");
}

} // namespace

bool CCDROMAcc::LiesInRipTree(const QString& ripFolder, const QString& path) {
    return CRipFolderTree(ripFolder).Holds(path);
}

bool CCDROMAcc::PruneMissingFiles() {
    IWMPMediaCollection* library = PlayerContext().Library();
    const ComPtr<IWMPPlaylist> album = FindAlbumInLibrary(false);
    if (!album || !library)
        return false;
    const long count = media_info::Count(album.Get());
    if (count < 0)
        return false;
    // The query follows the library: the items are taken before any of them leaves it.
    QList<ComPtr<IWMPMedia>> items;
    for (long i = count - 1; i >= 0; --i) {
        ComPtr<IWMPMedia> item = media_info::Item(album.Get(), i);
        if (!item)
            return false;
        items.append(item);
    }
    for (const ComPtr<IWMPMedia>& item : items) {
        const QString path = CEarlierRips::SourcePath(item.Get());
        if (path.isEmpty())
            return false;
        // Only a file that is surely not there: a drive that is away keeps its entries.
        if (GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES || !IsMissingError(GetLastError()))
            continue;
        // Without the delete flag: whatever file stands at that path later is not the player's.
        if (FAILED(library->remove(item.Get(), VARIANT_FALSE)))
            return false;
    }
    return true;
}

bool CCDROMAcc::PlanSetAside(const QString& ripFolder) {
    m_planned.clear();
    QString documents;
    if (FAILED(SHGetFolderPath(nullptr, CSIDL_PERSONAL, nullptr, 0, &documents)) &&
        FAILED(SHGetFolderPath(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, &documents)))
        return false;
    m_documentsFolder = documents;
    IWMPMediaCollection* library = PlayerContext().Library();
    const ComPtr<IWMPPlaylist> album = FindAlbumInLibrary(false);
    if (!album || !library)
        return false;
    // Earlier rips that still wait keep their work folder, even if the documents folder moved.
    if (m_setAside.IsEmpty())
        m_setAside.SetWorkFolder(documents + QLatin1Char('\\') + CSetAsideJournal::kWorkFolderName);
    const QString workFolder = m_setAside.WorkFolder();
    // A journal that no start took back yet (the start found no player, or the drive was away):
    // its rips are taken back now, so this job's journal never writes over it.
    if (m_setAside.IsEmpty() && IsFolder(workFolder)) {
        const JournalReplay replay = ReplayJournal();
        if (replay.outcome == JournalReplay::Outcome::Unreadable ||
            replay.outcome == JournalReplay::Outcome::NoLibrary)
            return false;
        // What the replay could not put back waits on with this job's entries; a journal that
        // could neither be read nor kept aside is never written over.
        const CSetAsideJournal::LoadStatus status = m_setAside.Load();
        if (status == CSetAsideJournal::LoadStatus::Corrupt ||
            status == CSetAsideJournal::LoadStatus::Unreadable)
            return false;
        m_setAside.EndJob();
    }

    const CRipFolderTree tree(ripFolder);
    m_plannedBefore = m_setAside.Entries();
    SetAsideJob job{.ripFolder = ripFolder, .started = QDateTime::currentDateTimeUtc()};
    media_info::Read(m_cdPlaylist.Get(), QStringLiteral("TOC"), &job.toc);
    media_info::Read(m_cdPlaylist.Get(), QStringLiteral("name"), &job.album);
    for (long i = media_info::Count(album.Get()) - 1; i >= 0; --i) {
        const ComPtr<IWMPMedia> item = media_info::Item(album.Get(), i);
        const QString path = CEarlierRips::SourcePath(item.Get());
        if (!item || path.isEmpty())
            continue;
        QString fileType;
        QString bitrate;
        media_info::Read(item.Get(), QStringLiteral("FileType"), &fileType);
        media_info::Read(item.Get(), QStringLiteral("Bitrate"), &bitrate);
        if (fileType.isEmpty() || media_info::Decimal(bitrate) <= 0) {
            job.kept.append(path); // stays in the library, and is no rip of this job
            continue;
        }
        PlannedSetAside planned{item, {path, QString()}};
        if (tree.Holds(path)) {
            planned.entry.workName = m_setAside.UniqueWorkName(FileNameOf(path));
            if (planned.entry.workName.isEmpty()) {
                m_setAside.SetEntries(m_plannedBefore);
                m_planned.clear();
                return false;
            }
        }
        m_setAside.Append(planned.entry);
        m_planned.append(planned);
    }

    // Nothing moves before the journal says what will: the work folder here, the journal first
    // of the files' steps.
    if ((!IsFolder(workFolder) && !CreateDirectory(workFolder, nullptr)) || !IsFolder(workFolder)) {
        m_setAside.SetEntries(m_plannedBefore);
        m_planned.clear();
        return false;
    }
    m_setAside.SetJob(job);
    return true;
}

CCDROMAcc::CopyOutcome CCDROMAcc::CopyAside(const CSetAsideJournal& journal,
                                            const QList<SetAsideEntry>& entries) {
    if (!journal.Save())
        return CopyOutcome::NoJournal;
    QStringList made;
    for (const SetAsideEntry& entry : entries) {
        if (entry.workName.isEmpty())
            continue;
        // Copy and check the copy; the original stays until its entry has left the library.
        const QString work = journal.WorkPath(entry);
        const qint64 size = FileSize(entry.path);
        const bool copied = CopyFile(entry.path, work, TRUE);
        if (copied)
            made.append(work);
        if (!copied || size < 0 || FileSize(work) != size) {
            // Only copies made here go: every original is still in its place.
            for (const QString& copy : made)
                DeleteFile(copy);
            return CopyOutcome::CopyFailed;
        }
    }
    return CopyOutcome::Copied;
}

bool CCDROMAcc::TakeOutOfLibrary(CopyOutcome copied) {
    const QList<PlannedSetAside> planned = m_planned;
    m_planned.clear();
    if (copied == CopyOutcome::NoJournal) {
        m_setAside.SetEntries(m_plannedBefore);
        m_setAside.EndJob();
        if (m_setAside.IsEmpty())
            RemoveDirectory(m_setAside.WorkFolder());
        return false;
    }
    IWMPMediaCollection* library = PlayerContext().Library();
    bool done = copied == CopyOutcome::Copied && library;
    for (qsizetype i = 0; done && i < planned.size(); ++i)
        done = SUCCEEDED(library->remove(planned[i].item.Get(), VARIANT_FALSE));
    if (!done) {
        // Everything goes back; the job does not start.
        m_setAside.EndJob();
        RestoreSetAside();
    }
    return done;
}

bool CCDROMAcc::DeleteOriginals(const QList<SetAsideEntry>& entries) {
    for (const SetAsideEntry& entry : entries) {
        if (!entry.workName.isEmpty() && !DeleteFile(entry.path))
            return false;
    }
    return true;
}

bool CCDROMAcc::FinishSetAside(bool deleted) {
    if (!deleted) {
        m_setAside.EndJob();
        RestoreSetAside();
        return false;
    }
    if (PlayerContext().MajorVersion() >= 11) {
        for (long position = 0; position < media_info::Count(m_cdPlaylist.Get()); ++position)
            SelectForRip(int(position), true);
    }
    return true;
}

QList<SetAsideEntry> CCDROMAcc::PlannedEntries() const {
    QList<SetAsideEntry> entries;
    for (const PlannedSetAside& planned : m_planned)
        entries.append(planned.entry);
    return entries;
}

bool CCDROMAcc::SetAsideEarlierRips(const QString& ripFolder) {
    if (!PlanSetAside(ripFolder))
        return false;
    const QList<SetAsideEntry> entries = PlannedEntries();
    return TakeOutOfLibrary(CopyAside(m_setAside, entries)) && FinishSetAside(DeleteOriginals(entries));
}

void CCDROMAcc::RunFileStep(const std::function<void()>& work, const std::function<void()>& then) {
    if (!m_fileStep.Start(work, then)) {
        work();
        then();
    }
}

void CCDROMAcc::SetAsideEarlierRipsThen(const QString& ripFolder, const std::function<void(bool)>& done) {
    m_fileStep.Cancel();
    if (!PlanSetAside(ripFolder)) {
        RunFileStep([] {}, [done] { done(false); });
        return;
    }
    // The threads get copies: the list and the journal as planned.
    const QList<SetAsideEntry> entries = PlannedEntries();
    const CSetAsideJournal journal = m_setAside;
    auto copied = std::make_shared<CopyOutcome>(CopyOutcome::NoJournal);
    RunFileStep([journal, entries, copied] { *copied = CopyAside(journal, entries); },
                [this, entries, copied, done] {
                    if (!TakeOutOfLibrary(*copied)) {
                        done(false);
                        return;
                    }
                    auto deleted = std::make_shared<bool>(false);
                    RunFileStep([entries, deleted] { *deleted = DeleteOriginals(entries); },
                                [this, deleted, done] { done(FinishSetAside(*deleted)); });
                });
}

void CCDROMAcc::RestoreSetAside() {
    if (m_setAside.WorkFolder().isEmpty())
        return; // nothing was ever set aside
    IWMPMediaCollection* library = PlayerContext().Library();
    CEarlierRips(m_setAside, PlayerContext().Player(), library).Restore();
}

void CCDROMAcc::RemoveRippedTracks() {
    CEarlierRips rips(m_setAside, PlayerContext().Player(), PlayerContext().Library());
    QString ripFolder;
    QDateTime started;
    QStringList folders;
    if (const std::optional<SetAsideJob> job = m_setAside.Job()) {
        ripFolder = job->ripFolder;
        started = job->started;
        // The snapshot lists the job's rips; the disc's query is asked again in case the snapshot
        // is gone. Only the job's own rips are taken from either.
        QList<ComPtr<IWMPMedia>> items;
        for (long i = media_info::Count(m_snapshot.Get()) - 1; i >= 0; --i) {
            if (ComPtr<IWMPMedia> item = media_info::Item(m_snapshot.Get(), i))
                items.append(item);
        }
        QList<ComPtr<IWMPMedia>> queried;
        rips.FindJobEntries(&queried);
        items += queried;
        rips.RemoveJobRips(items, &folders);
        // A run that ends normally lists every rip it stores: only the folders it touched are looked into.
        rips.RemoveUnlistedJobRips(&folders, false);
        m_setAside.EndJob();
        m_setAside.Save();
    }
    m_snapshot = nullptr;
    RestoreSetAside();
    CEarlierRips::CleanUpFolders(ripFolder, folders, started);
}

bool CCDROMAcc::FolderHasOtherContent(const QString& folder) {
    WIN32_FIND_DATA data;
    const HANDLE search = FindFirstFile(folder + QStringLiteral("\\*.*"), &data);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    bool other = false;
    do {
        const QString name = data.cFileName;
        if (IsDotEntry(name))
            continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            other = true;
        } else {
            const QString extension = ExtensionOf(name).toLower();
            other = extension != QLatin1String("jpg") && extension != QLatin1String("jpeg") &&
                    name != QLatin1String("Thumbs.db") && name != QLatin1String("desktop.ini");
        }
    } while (!other && FindNextFile(search, &data));
    FindClose(search);
    return other;
}

void CCDROMAcc::DeleteFilesIn(const QString& folder) {
    WIN32_FIND_DATA data;
    const HANDLE search = FindFirstFile(folder + QStringLiteral("\\*.*"), &data);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const QString name = data.cFileName;
        if (!IsDotEntry(name) && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            DeleteFile(folder + QLatin1Char('\\') + name);
    } while (FindNextFile(search, &data));
    FindClose(search);
}

QStringList CCDROMAcc::SetAsideList() const {
    QStringList paths;
    for (const SetAsideEntry& entry : m_setAside.Entries())
        paths.append(entry.path);
    return paths;
}

CCDROMAcc::JournalReplay CCDROMAcc::ReplayJournal() {
    JournalReplay result;
    QString documents;
    if (FAILED(SHGetFolderPath(nullptr, CSIDL_PERSONAL, nullptr, 0, &documents)))
        return result; // no documents folder: no work folder either
    CSetAsideJournal journal;
    journal.SetWorkFolder(documents + QLatin1Char('\\') + CSetAsideJournal::kWorkFolderName);
    const DWORD attributes = GetFileAttributes(journal.WorkFolder());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return result;
    result.workFolder = journal.WorkFolder();
    switch (journal.Load()) {
    case CSetAsideJournal::LoadStatus::Missing:
        // Only what a job of ours left unfinished goes; anything else in the folder stays.
        journal.RemoveStaleTemporaries();
        RemoveDirectory(journal.WorkFolder());
        if (const int left = UnlistedWorkFiles(journal); left > 0) {
            result.outcome = JournalReplay::Outcome::LeftInWorkFolder;
            result.waiting = left;
        }
        return result;
    case CSetAsideJournal::LoadStatus::Unreadable:
        result.outcome = JournalReplay::Outcome::Unreadable;
        return result;
    case CSetAsideJournal::LoadStatus::Corrupt:
        // Never acted on: the files it may name stay where they are, the journal under a name
        // that no later job reads or writes.
        result.outcome = JournalReplay::Outcome::CorruptKeptAside;
        result.keptAsideAs = journal.KeepAside();
        return result;
    case CSetAsideJournal::LoadStatus::Loaded:
        break;
    }
    IWMPMediaCollection* library = PlayerContext().Library();
    if (!library) {
        result.outcome = JournalReplay::Outcome::NoLibrary;
        return result;
    }
    journal.RemoveStaleTemporaries();
    CEarlierRips rips(journal, PlayerContext().Player(), library);
    QString ripFolder;
    QDateTime started;
    QStringList folders;
    if (const std::optional<SetAsideJob> job = journal.Job()) {
        ripFolder = job->ripFolder;
        started = job->started;
        QList<ComPtr<IWMPMedia>> items;
        if (rips.FindJobEntries(&items)) {
            result.removedRips =
                rips.RemoveJobRips(items, &folders) + rips.RemoveUnlistedJobRips(&folders, true);
            journal.EndJob();
            journal.Save();
        } else {
            // Kept for the next start; what goes back now is marked as no rip of the job.
            result.ripsLeft = true;
        }
    }
    const CEarlierRips::Restored restored = rips.Restore();
    CEarlierRips::CleanUpFolders(ripFolder, folders, started);
    result.restored = restored.back;
    result.waiting = restored.waiting;
    result.outcome = restored.waiting > 0 || result.ripsLeft ? JournalReplay::Outcome::Partly
                                                             : JournalReplay::Outcome::Replayed;
    if (result.outcome == JournalReplay::Outcome::Replayed) {
        if (const int left = UnlistedWorkFiles(journal); left > 0) {
            result.outcome = JournalReplay::Outcome::LeftInWorkFolder;
            result.waiting = left;
        }
    }
    return result;
}

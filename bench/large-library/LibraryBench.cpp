// ollivane-library-bench: the media library of a sandbox at a size, for bench/large-library.
//
//   ollivane-library-bench fill SANDBOX COUNT [RIPS] [--files]
//       adds COUNT generated entries (albums of ten tracks) to the sandbox's library in one
//       transaction, then copies the MP3 files below the folder RIPS into the sandbox's music folder,
//       keeping their folders, and adds them through the player: earlier rips among the entries.
//       With --files each generated entry also gets its file (2 KB) in the music folder: a home
//       whose music folder is all in the library
//   ollivane-library-bench adds SANDBOX FILE N
//       through the player: N adds of copies of FILE, each followed by a look at three live
//       playlists (its TOC, its album, every audio entry), then their removal, then N queries by
//       TOC; prints the CPU time of this thread per item

#include "mediaengine/MediaEngine.h"
#include "mediaengine/model/library/Library.h"
#include "platform/Platform.h"
#include "platform/com/Com.h"
#include "platform/files/Volumes.h"
#include "platform/messages/VirtualMessageLoop.h"
#include "platform/sandbox/Sandbox.h"
#include "platform/windows/WindowTable.h"
#include "platform/wmp/Wmp.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sqlite3.h>

namespace {

// The library's music folder as a Windows path. Every url the bench writes or adds sits below it,
// and Machine::Host turns each one into its path on the host.
const QString kMusic = QStringLiteral("C:\\Users\\user\\Music");

// Reports why on standard error and gives exit status 2, which main and both commands return on
// any failure.
int Fail(const QString& why) {
    std::fprintf(stderr, "ollivane-library-bench: %s\n", qPrintable(why));
    return 2;
}

// CPU time the calling thread has used so far, in milliseconds. The difference of two readings
// measures work done on this thread only.
double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// Example: album 0 gives A+96+3E8+C350, because 1000 and 50000 are written in upper-case
// hexadecimal, and album 1 gives A+96+3EF+C35D. Generate stores this per album and Adds queries by
// it.
QString Toc(int album) {
    return QStringLiteral("A+96+%1+%2").arg(album * 7 + 1000, 0, 16).arg(album * 13 + 50000, 0, 16).toUpper();
}

// Writes a small file at the host path of each url, its folders made once.
bool WriteFiles(const QStringList& hostPaths, QString* error) {
    // Every file gets the same 2048 bytes.
    const QByteArray data(2048, '\x5A');
    QString lastFolder;
    for (const QString& host : hostPaths) {
        const QString folder = QFileInfo(host).absolutePath();
        // Generate emits an album's ten urls one after another, so mkpath runs about once per
        // album. An empty list writes nothing and succeeds.
        if (folder != lastFolder && !QDir().mkpath(folder)) {
            *error = QStringLiteral("cannot make %1").arg(folder);
            return false;
        }
        lastFolder = folder;
        QFile file(host);
        // A short write counts as a failure, just as a failed open does.
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
            *error = QStringLiteral("cannot write %1").arg(host);
            return false;
        }
    }
    return true;
}

// hostPaths, when given, collects the generated entries' urls as host paths.
bool Generate(const QString& dbFile, int count, QString* error,
              const std::function<QString(const QString&)>& toHost = {}, QStringList* hostPaths = nullptr) {
    {
        // Opening through CLibrary creates the tables in a new file. The object is destroyed at
        // the closing brace, before the file is opened directly below.
        CLibrary schema; // the tables of a new file
        if (!schema.Open(dbFile, error)) {
            return false;
        }
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(dbFile).constData(), &db) != SQLITE_OK) {
        *error = QStringLiteral("cannot open %1").arg(dbFile);
        // sqlite3_open can hand back a handle even when it fails, and that handle still has to be
        // closed.
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* item = nullptr;
    sqlite3_stmt* attribute = nullptr;
    // All inserts run in one transaction, committed at the end only when every step succeeded.
    // Closing without COMMIT leaves none of them in the file.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO items(url, urlkey) VALUES(?, ?)", -1, &item, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO attributes(item, name, value) VALUES(?, ?, ?)", -1, &attribute,
                       nullptr);
    auto text = [](sqlite3_stmt* stmt, int index, const QString& value) {
        const QByteArray utf8 = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is destroyed when the lambda
        // returns.
        sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    };
    // A statement that failed to prepare stays null, and the loop then never runs.
    bool ok = item && attribute;
    for (int n = 0; ok && n < count; ++n) {
        // Ten tracks per album. For example, n = 23 gives album 2, track 4, so the url is
        // Artist2\生成アルバム2\4 曲4.mp3 below kMusic.
        const int album = n / 10;
        const int track = n % 10 + 1;
        const QString albumName = QStringLiteral("生成アルバム%1").arg(album);
        // Artists repeat every 997 albums, so larger fills have several albums per artist.
        const QString artist = QStringLiteral("Artist%1").arg(album % 997);
        const QString url =
            QStringLiteral("%1\\%2\\%3\\%4 曲%4.mp3").arg(kMusic, artist, albumName).arg(track);
        if (hostPaths && toHost) {
            hostPaths->append(toHost(url));
        }
        text(item, 1, url);
        // urlkey holds the case-folded url, so two urls that differ only in case get the same key.
        text(item, 2, url.toCaseFolded());
        // The first failed insert ends the loop. The statement is reset either way so it can be
        // bound again.
        ok = sqlite3_step(item) == SQLITE_DONE;
        sqlite3_reset(item);
        // The row id of the item just inserted keys each of its attributes. When the insert
        // failed, ok is already false and no attribute step runs, so a stale id is never written.
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
        const QList<std::pair<const char*, QString>> attributes = {
            {"title", QStringLiteral("曲%1").arg(track)},
            {"album", albumName},
            {"wm/albumtitle", albumName},
            {"artist", artist},
            {"wm/albumartist", artist},
            {"wm/tracknumber", QString::number(track)},
            {"toc", Toc(album)},
            {"mediatype", QStringLiteral("audio")},
            {"filetype", QStringLiteral("mp3")},
            {"filesize", QString::number(3000000 + n % 1000)},
            {"bitrate", QStringLiteral("128000")},
            {"duration", QStringLiteral("%1.000").arg(180 + n % 120)},
        };
        for (const auto& [name, value] : attributes) {
            sqlite3_bind_int64(attribute, 1, id);
            text(attribute, 2, QString::fromLatin1(name));
            text(attribute, 3, value);
            // The ok && test keeps any further step from running once one has failed.
            ok = ok && sqlite3_step(attribute) == SQLITE_DONE;
            sqlite3_reset(attribute);
        }
    }
    sqlite3_finalize(item);
    sqlite3_finalize(attribute);
    // COMMIT is only attempted when every insert succeeded.
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
        *error = QStringLiteral("cannot write the entries: %1").arg(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    sqlite3_close(db);
    return ok;
}

// The sandbox as the program sees it, with the player created on it.
class Machine {
public:
    explicit Machine(const QString& dir) : m_sandbox(dir) {}

    // Must run before the other members are used. It creates and opens the sandbox, then installs
    // its registry, volumes, message loop and window table as the platform's services for as long
    // as m_scope lives.
    bool Start(QString* error) {
        if (!CSandbox::CreateDefault(m_sandbox.Dir(), error) || !m_sandbox.Open(error)) {
            return false;
        }
        CPlatform services;
        services.registry = &m_sandbox.Registry();
        services.volumes = &m_sandbox.Volumes();
        services.loop = &m_loop;
        services.windows = &m_windows;
        m_scope = std::make_unique<CPlatformScope>(services);
        return true;
    }
    // The same engine folder is given to the player in CreatePlayer.
    QString LibraryFile() const { return QDir(m_sandbox.EngineDir()).filePath(QStringLiteral("library.db")); }
    QString Host(const QString& win) const {
        QString host;
        // The returned path is whatever ToHostPath left in host, which starts out empty.
        ToHostPath(win, &host);
        return host;
    }

    ComPtr<IWMPMediaCollection> CreatePlayer(QString* error) {
        MediaEngineConfig config;
        config.engineDir = m_sandbox.EngineDir();
        IUnknown* control = nullptr;
        if (FAILED(MediaEngineFactory(config)(&control)) || !control) {
            *error = QStringLiteral("cannot create the player");
            return {};
        }
        ComPtr<IUnknown> owned;
        // Attach takes over the reference the factory returned without adding one, so owned
        // releases it exactly once.
        owned.Attach(control);
        ComPtr<IWMPPlayer4> core;
        ComPtr<IWMPMediaCollection> library;
        if (FAILED(owned.As(&core)) || FAILED(core->get_mediaCollection(&library)) || !library) {
            *error = QStringLiteral("the player has no library");
            return {};
        }
        // The player object is kept so that ReleasePlayer can close it; the caller gets only its
        // media collection.
        m_player = core;
        return library;
    }
    void ReleasePlayer() {
        if (m_player) {
            m_player->close();
        }
        m_player = nullptr;
        // Pumping the virtual loop after the close runs whatever messages are still pending.
        m_loop.Pump();
    }

private:
    // Members are destroyed in reverse order: the player is released first, and the platform scope
    // goes before the loop, window table and sandbox whose addresses it holds.
    CSandbox m_sandbox;
    CVirtualMessageLoop m_loop;
    CWindowTable m_windows;
    std::unique_ptr<CPlatformScope> m_scope;
    ComPtr<IWMPPlayer4> m_player;
};

long Count(IWMPPlaylist* list) {
    // -1 stands for a null list or a failed get_count, never a real count.
    long count = -1;
    return list && SUCCEEDED(list->get_count(&count)) ? count : -1;
}

int Fill(const QString& dir, int count, const QString& rips, bool withFiles) {
    Machine machine(dir);
    QString error;
    QStringList hostPaths;
    const auto toHost = [&machine](const QString& win) { return machine.Host(win); };
    // Without --files, hostPaths stays empty and WriteFiles writes nothing.
    if (!machine.Start(&error) ||
        !Generate(machine.LibraryFile(), count, &error, toHost, withFiles ? &hostPaths : nullptr) ||
        !WriteFiles(hostPaths, &error)) {
        return Fail(error);
    }
    int added = 0;
    if (!rips.isEmpty()) {
        const ComPtr<IWMPMediaCollection> library = machine.CreatePlayer(&error);
        if (!library) {
            return Fail(error);
        }
        QDirIterator files(rips, {QStringLiteral("*.mp3")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            // The rip's path below RIPS is kept, so RIPS/x/y.mp3 becomes x\y.mp3 below kMusic.
            const QString relative = QDir(rips).relativeFilePath(file);
            const QString win = kMusic + QLatin1Char('\\') + QDir::toNativeSeparators(relative);
            const QString host = machine.Host(win);
            QDir().mkpath(QFileInfo(host).absolutePath());
            // A file already at the host path is kept rather than copied again, but it is still
            // added through the player.
            if (!QFile::exists(host) && !QFile::copy(file, host)) {
                return Fail(QStringLiteral("cannot copy %1 to %2").arg(file, host));
            }
            if (FAILED(library->add(CComBSTR(win), nullptr))) {
                return Fail(QStringLiteral("cannot add %1").arg(win));
            }
            ++added;
        }
        // The player is closed only after all rips are added, and only when one was made.
        machine.ReleasePlayer();
    }
    std::printf("filled: %d generated entries (%d with files), %d earlier rips\n", count,
                int(hostPaths.size()), added);
    return 0;
}

int Adds(const QString& dir, const QString& file, int n) {
    Machine machine(dir);
    QString error;
    if (!machine.Start(&error)) {
        return Fail(error);
    }
    QStringList wins;
    for (int i = 0; i < n; ++i) {
        // Each of the N copies gets its own url, from bench-adds\0.mp3 to bench-adds\(N-1).mp3.
        const QString win = kMusic + QStringLiteral("\\bench-adds\\%1.mp3").arg(i);
        const QString host = machine.Host(win);
        QDir().mkpath(QFileInfo(host).absolutePath());
        // QFile::copy does not overwrite, so a copy left from an earlier run is removed first.
        QFile::remove(host);
        if (!QFile::copy(file, host)) {
            return Fail(QStringLiteral("cannot copy %1").arg(file));
        }
        wins.append(win);
    }
    const ComPtr<IWMPMediaCollection> library = machine.CreatePlayer(&error);
    if (!library) {
        return Fail(error);
    }
    ComPtr<IWMPPlaylist> audio;
    // The live list of every audio entry is taken before any add. Its count fixes size, which the
    // final check compares against.
    library->getByAttribute(CComBSTR(QStringLiteral("MediaType")), CComBSTR(QStringLiteral("audio")), &audio);
    const long size = Count(audio.Get());

    QList<ComPtr<IWMPMedia>> added;
    ComPtr<IWMPPlaylist> byToc;
    ComPtr<IWMPPlaylist> byAlbum;
    double start = ThreadCpuMs();
    for (const QString& win : wins) {
        ComPtr<IWMPMedia> item;
        if (FAILED(library->add(CComBSTR(win), &item)) || !item) {
            return Fail(QStringLiteral("cannot add %1").arg(win));
        }
        added.append(item);
        // The TOC and album lists are made once, from the first added item's tags, and are reused
        // for every later add and removal.
        if (!byToc) {
            CComBSTR toc;
            CComBSTR album;
            item->getItemInfo(CComBSTR(QStringLiteral("TOC")), &toc);
            item->getItemInfo(CComBSTR(QStringLiteral("WM/AlbumTitle")), &album);
            library->getByAttribute(CComBSTR(QStringLiteral("TOC")), toc, &byToc);
            library->getByAlbum(album, &byAlbum);
        }
        // The counts are discarded; each call makes a live list answer after the change, inside
        // the timed span.
        Count(byToc.Get());
        Count(byAlbum.Get());
        Count(audio.Get());
    }
    const double addMs = (ThreadCpuMs() - start) / n;
    start = ThreadCpuMs();
    for (const ComPtr<IWMPMedia>& item : added) {
        library->remove(item.Get(), VARIANT_FALSE);
        Count(byToc.Get());
        Count(byAlbum.Get());
        Count(audio.Get());
    }
    const double removeMs = (ThreadCpuMs() - start) / n;
    start = ThreadCpuMs();
    for (int i = 0; i < n; ++i) {
        ComPtr<IWMPPlaylist> album;
        library->getByAttribute(CComBSTR(QStringLiteral("TOC")),
                                CComBSTR(Toc(i * 7919 % qMax(1L, size / 10))), &album);
        Count(album.Get());
    }
    const double queryMs = (ThreadCpuMs() - start) / n;
    const long after = Count(audio.Get());
    machine.ReleasePlayer();
    // After the removals, the audio list must hold exactly the entries it held before the adds.
    if (after != size) {
        return Fail(
            QStringLiteral("the library holds %1 entries after the removals, not %2").arg(after).arg(size));
    }
    std::printf("library %ld entries: add %.3f ms, remove %.3f ms, query %.3f ms (CPU of the calling thread, "
                "mean of %d)\n",
                size, addMs, removeMs, queryMs, n);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // --files may stand anywhere and is taken out before the positional arguments are read.
    const bool withFiles = args.removeAll(QStringLiteral("--files")) > 0;
    if (args.size() >= 3 && args[0] == QLatin1String("fill")) {
        // toInt gives 0 for a COUNT that is not a number.
        return Fill(args[1], args[2].toInt(), args.value(3), withFiles);
    }
    if (args.size() == 4 && args[0] == QLatin1String("adds")) {
        return Adds(args[1], args[2], args[3].toInt());
    }
    return Fail(QStringLiteral("usage: fill SANDBOX COUNT [RIPS] [--files] | adds SANDBOX FILE N"));
}

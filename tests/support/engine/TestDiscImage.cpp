/*
 * Builds a disc image for a test by turning a TestDisc into command-line options for
 * scripts/make-disc-image and running it with python3. Both of the script's output streams go to a
 * temporary file. On success the sheet's path comes back. On failure an empty string comes back,
 * and that output, plus any start error, goes into `error`.
 */
#include "tests/support/engine/TestDiscImage.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryFile>

#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The environment the spawned script inherits, passed to posix_spawnp as is.
extern char** environ;

QString CTestDiscImage::Make(const QString& dir, const TestDisc& disc, QString* error, const QString& name) {
    // The extension is the disc's format: name "disc" with format "toc" gives <dir>/disc.toc.
    const QString cue = QDir(dir).filePath(name + QLatin1Char('.') + disc.format);
    QStringList args{QStringLiteral(OLLIVANE_SOURCE_DIR "/scripts/make-disc-image"),
                     cue,
                     QStringLiteral("--encoding"),
                     disc.encoding,
                     QStringLiteral("--audio"),
                     disc.audio,
                     QStringLiteral("--gaps-as"),
                     disc.gapsAs,
                     QStringLiteral("--format"),
                     disc.format,
                     QStringLiteral("--rate"),
                     QString::number(disc.rate),
                     QStringLiteral("--channels"),
                     QString::number(disc.channels)};
    // Each switch goes on the command line bare, and only when its flag is set.
    const QList<QPair<bool, const char*>> switches = {{disc.split, "--split"},
                                                      {disc.bom, "--bom"},
                                                      {disc.cdTextFile, "--cdtext-file"},
                                                      {disc.upperNames, "--upper-names"},
                                                      {disc.escapes, "--escapes"}};
    for (const auto& [on, option] : switches) {
        if (on) {
            args << QString::fromLatin1(option);
        }
    }
    // An empty folder is left out, whether null or not.
    if (!disc.folder.isEmpty()) {
        args << QStringLiteral("--folder") << disc.folder;
    }
    // Only a null album is left out; an empty but non-null one still sends "--album" with an empty
    // value.
    if (!disc.album.isNull()) {
        args << QStringLiteral("--album") << disc.album;
    }
    if (!disc.artist.isNull()) {
        args << QStringLiteral("--artist") << disc.artist;
    }
    // Sectors mode covers the whole disc: if any track sets sectors, every track's length and gap
    // goes in sectors.
    bool sectors = false;
    for (const TestTrack& track : disc.tracks) {
        sectors = sectors || track.sectors > 0;
    }
    if (sectors) {
        args << QStringLiteral("--sectors");
    }
    for (const TestTrack& track : disc.tracks) {
        // In sectors mode a track of 1.5 seconds without sectors becomes qRound(112.5) = 113.
        // Otherwise the seconds go as they are, e.g. "1.5".
        args << QStringLiteral("--track")
             << (sectors ? QString::number(track.sectors > 0 ? track.sectors : qRound(track.seconds * 75))
                         : QString::number(track.seconds));
        if (!track.title.isNull()) {
            args << QStringLiteral("--title") << track.title;
        }
        if (!track.performer.isNull()) {
            args << QStringLiteral("--performer") << track.performer;
        }
        if (track.data) {
            args << QStringLiteral("--data");
        }
        if (track.session) {
            args << QStringLiteral("--session");
        }
        if (track.gap > 0) {
            // A gap of 2.0 seconds is sent as 150 in sectors mode and as "2" otherwise.
            args << QStringLiteral("--gap")
                 << (sectors ? QString::number(qRound(track.gap * 75)) : QString::number(track.gap));
        }
    }
    // Spawned without QProcess: Qt starts children with a vfork-style clone after which
    // ThreadSanitizer misreads the process's locking, and the rip tests must run under it.
    QTemporaryFile output;
    if (!output.open()) {
        if (error != nullptr) {
            *error = QStringLiteral("no temporary file for the script's output");
        }
        return QString();
    }
    // argv[0] is "python3" and the script's path is the first argument. The byte arrays stay in
    // `bytes` so the argv pointers stay valid through the spawn.
    std::vector<QByteArray> bytes{QByteArrayLiteral("python3")};
    for (const QString& arg : std::as_const(args)) {
        bytes.push_back(arg.toUtf8());
    }
    std::vector<char*> argv;
    for (QByteArray& arg : bytes) {
        argv.push_back(arg.data());
    }
    // posix_spawnp needs argv to end with a null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output and standard error share one file, so `error` gets them in the order the
    // script wrote them.
    posix_spawn_file_actions_adddup2(&actions, output.handle(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output.handle(), STDERR_FILENO);
    pid_t pid = 0;
    int status = -1;
    // posix_spawnp searches PATH for python3 and returns an error number rather than setting
    // errno.
    const int spawned = posix_spawnp(&pid, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Success needs a started child, a wait on that child, and a normal exit with status 0. A
    // script killed by a signal counts as a failure.
    const bool ok =
        spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok) {
        if (error != nullptr) {
            // The child wrote through a duplicate of this descriptor, which shares the file
            // offset, so the offset sits at the end until it is rewound.
            output.seek(0);
            *error = QString::fromLocal8Bit(output.readAll());
            // If the spawn itself failed, the reason from strerror is added after whatever output
            // there is.
            if (spawned != 0) {
                *error += QStringLiteral("python3 cannot be started: %1")
                              .arg(QString::fromLocal8Bit(strerror(spawned)));
            }
        }
        return QString();
    }
    return cue;
}

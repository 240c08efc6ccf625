#pragma once
// The audio of discs ripped ahead, before anybody asked for a rip: one MP3 stream per track without
// a tag (the tag is written when a rip takes the track, with the names of that moment), kept in a
// folder of the engine's own data, never in the music folder or the library.
//
// A cached track is known by everything its audio depends on: the disc (its TOC, where it was read
// and the text it carries), the track's number and the encoder's settings. The index lives in
// memory with each file's size and SHA-1, so a file counts only when it is whole and unchanged; the
// folder belongs to one run of the engine, locked while it lives, and goes when the run ends. What a
// run that was killed left is swept by the next one.
//
// Thread-safe: the rip ahead adds from its worker thread while a rip takes from its own.

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <mutex>
#include <optional>

struct DiscInfo;

class CRipAheadCache {
public:
    // Opens a cache of this run below `root` (created when missing) after sweeping what ended runs
    // left there. `limitBytes` bounds the cached audio of all discs together.
    CRipAheadCache(const QString& root, qint64 limitBytes);
    ~CRipAheadCache(); // deletes this run's folder
    CRipAheadCache(const CRipAheadCache&) = delete;
    CRipAheadCache& operator=(const CRipAheadCache&) = delete;

    bool IsOpen() const { return m_lockFd >= 0; }
    QString Folder() const { return m_folder; }

    // The disc in a drive as far as the drive tells it: its TOC, where it is read and the text it
    // carries. Two discs can share it (a TOC is no more than a layout).
    static QString DiscIdentity(const QString& source, const DiscInfo& info);
    // The disc a rip reads, as far as its audio goes: its identity with a sample of its audio.
    static QString AudioIdentity(const QString& discIdentity, const QByteArray& sample);
    // Where that sample is taken: a few sectors from the middle of the first audio track. False
    // when the disc has no audio to sample.
    static bool SampleRange(const DiscInfo& info, int* firstSector, int* count);
    // The encoder's settings at a rate: files made under other settings are other files.
    static QString Encoding(int bitsPerSecond);

    // `disc` below is an AudioIdentity.
    // Where a rip ahead writes a track's audio (its folder is made here); empty when closed.
    QString FileFor(const QString& disc, const QString& encoding, int track);
    // Takes a track's finished audio file (written at FileFor or beside it) into the index. False,
    // with the file deleted, when it is empty or the cache has no room for it even after older
    // discs went.
    bool Admit(const QString& disc, const QString& encoding, int track, const QString& file);
    // The track is in the index (not yet checked).
    bool Has(const QString& disc, const QString& encoding, int track) const;
    // A cached track's audio, read and checked against its size and SHA-1; nothing when it is not
    // cached or its file changed (then it is forgotten and deleted).
    std::optional<QByteArray> Read(const QString& disc, const QString& encoding, int track);
    // Deletes every file of discs of that DiscIdentity, under any encoding.
    void Forget(const QString& discIdentity);
    // Deletes everything of this run.
    void Clear();
    qint64 Bytes() const;

    // Deletes the folders below `root` of runs that ended without deleting theirs (no process holds
    // their lock). Returns how many went.
    static int SweepAbandoned(const QString& root);

private:
    struct Entry {
        QString path;
        qint64 size = 0;
        QByteArray sha1;
    };
    struct Disc {
        QString disc;
        QString folder;
        quint64 used = 0; // when a track was last added or read: the least recently used go first
        QMap<int, Entry> tracks;
    };

    static QString KeyOf(const QString& disc, const QString& encoding);
    void ForgetLocked(const QString& key);
    qint64 BytesLocked() const;

    QString m_root;
    QString m_folder;
    qint64 m_limit;
    int m_lockFd = -1;
    mutable std::mutex m_mutex;
    QHash<QString, Disc> m_discs; // by KeyOf
    quint64 m_clock = 0;
};

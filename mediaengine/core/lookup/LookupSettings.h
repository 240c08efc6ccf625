#pragma once
// Where and how the disc lookup asks: the servers (the public ones, or those the environment
// names: OLLIVANE_MUSICBRAINZ_URL, the server's root, and OLLIVANE_CDDB_URL, the full address of
// the CDDB HTTP script), who is asking (the User-Agent, with the contact the build names in
// OLLIVANE_MUSICBRAINZ_CONTACT; the e-mail address OLLIVANE_CDDB_EMAIL that a CDDB greeting
// needs), the time it may take in all and the largest answer read.

#include <QString>

struct LookupSettings {
    QString musicBrainzRoot; // requests go to <root>/ws/2/...
    QString cddbUrl;
    QString userAgent;
    // The user's own address for the CDDB "hello"; empty: CDDB is not asked (never an invented one).
    QString cddbEmail;
    int timeoutMs = 10000;            // for the whole lookup; MusicBrainz may take 3/5 of it
    qint64 maxReplyBytes = 1 << 20;   // a disc's answer is a few kilobytes
    int musicBrainzIntervalMs = 1000; // the service allows one request per second
    int maxRetryAfterMs = 3000;       // the longest wait a 503's Retry-After may ask for

    // The defaults with the environment's servers and address.
    static LookupSettings FromEnvironment();
    // "Ollivane/<version> ( <contact> )", or without the parentheses when there is no contact.
    static QString UserAgentFor(const QString& version, const QString& contact);
    // The address as the greeting can carry it; empty when it is not a plain address (the
    // greeting's words are joined by "+", so nothing but letters, digits, ".", "_" and "-").
    static QString CheckedEmail(const QString& address);
    // False when the player's preferences forbid going online: "MetadataRetrieval" 0 or
    // "ForceOnline" 0 under HKCU\Software\Microsoft\MediaPlayer\Preferences. A missing value
    // leaves the player's default, which looks up.
    static bool OnlineAllowed();
};

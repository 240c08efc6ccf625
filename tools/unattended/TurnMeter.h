#pragma once
// How long the window thread keeps the user waiting, measured two ways while a job runs:
// - turns: each stretch from the first event the thread takes up after waiting for events until it
//   waits again; this is the program's own work (an event loop nested in a handler, such as a pause
//   that keeps the window painting, waits too and so ends a turn);
// - beat gaps: the gaps between the beats of a short timer, less its interval; a beat waits for the
//   thread's turn, and also for any time the machine does not run the process at all, so a gap can
//   be longer than every turn.
// Both lists hold the longest few, each with the time since Start() at which it began. A turn also
// names the messages of a watched window it handled ("timer 5005", "command 1014", "message 0x80F"),
// so a long one can be traced to its handler; a turn that names none ran work handed over by other
// threads (the engine's, the set-aside's files) or Qt's own events.

#include "platform/windows/WindowProc.h"

#include <QElapsedTimer>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QStringList>

class QTimer;

class CTurnMeter : public QObject, private IWindowProc {
public:
    struct Span {
        qint64 ms = 0;
        qint64 beganMs = 0; // since Start()
        // The watched window's messages the turn handled, outermost calls only, each once; a turn
        // that went on with a message begun in an earlier turn (after a nested wait) names it too.
        QStringList messages;
        bool operator>(const Span& other) const { return ms > other.ms; }
    };
    static constexpr int kBeatMs = 5;
    static constexpr int kKept = 5;

    CTurnMeter();
    ~CTurnMeter() override;
    CTurnMeter(const CTurnMeter&) = delete;
    CTurnMeter& operator=(const CTurnMeter&) = delete;

    // Starts measuring on the calling thread, which must be the application's main thread; a
    // second Start begins afresh.
    void Start();
    void Stop();
    // Names the turns by the messages of `window` they handle: from now until the meter goes, the
    // window's procedure is wrapped (as a subclassed window's is). False when there is no such
    // window yet.
    bool Watch(HWND window);
    bool IsWatching() const { return m_wrapped != nullptr; }
    // "timer 5005", "command 1014", "message 0x80F".
    static QString MessageName(UINT message, WPARAM wParam);
    // The longest first.
    const QList<Span>& LongestTurns() const { return m_turns; }
    const QList<Span>& LongestBeatGaps() const { return m_gaps; }
    // CLOCK_MONOTONIC in ms at Start(), to line the figures up with other tools' records.
    qint64 StartedAtMonotonicMs() const { return m_startedAtMonotonic; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    static void Keep(QList<Span>& list, const Span& span);
    void BeginTurn();
    void Waits();
    void Unwrap();

    QElapsedTimer m_clock;
    qint64 m_startedAtMonotonic = 0;
    bool m_running = false;
    bool m_inTurn = false;
    qint64 m_turnBegan = 0;
    QTimer* m_beat = nullptr;
    qint64 m_lastBeat = 0;
    QMetaObject::Connection m_blocks;
    QList<Span> m_turns;
    QList<Span> m_gaps;
    HWND m_window = nullptr;
    IWindowProc* m_wrapped = nullptr; // the watched window's own procedure while it is wrapped
    QStringList m_inProgress;         // outermost first: messages being handled now
    QStringList m_turnMessages;
};

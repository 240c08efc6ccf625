/*
 * Measures the window thread's busy stretches. A Qt application event filter opens a turn at the
 * first event after a wait, and the dispatcher's aboutToBlock signal closes it through Waits.
 * Watch puts the meter in as a window's procedure and forwards every call, adding outermost
 * message names to the open turn. Keep holds both lists longest first, at most kKept.
 */
#include "tools/unattended/TurnMeter.h"

#include "platform/Platform.h"
#include "platform/win/WinTypes.h"
#include "platform/windows/WindowTable.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <functional>

CTurnMeter::CTurnMeter() = default;

// Stop comes first so no filter or dispatcher callback arrives once the procedure has been given
// back.
CTurnMeter::~CTurnMeter() {
    Stop();
    Unwrap();
}

bool CTurnMeter::Watch(HWND window) {
    // A second Watch first hands the earlier window its own procedure back.
    Unwrap();
    CWindowTable* windows = CPlatform::Current().windows;
    // On failure m_wrapped stays null, so IsWatching stays false and the caller can try again
    // later.
    if (!window || !windows || !windows->Exists(window) || !windows->Proc(window)) {
        return false;
    }
    m_window = window;
    // The old procedure is saved before the swap so WindowProc always has somewhere to forward to.
    m_wrapped = windows->Proc(window);
    windows->SetProc(window, this);
    return true;
}

void CTurnMeter::Start() {
    // Stopping closes any open turn into m_turns, which the clears below then discard.
    Stop();
    m_turns.clear();
    m_gaps.clear();
    m_clock.start();
    m_startedAtMonotonic = m_clock.msecsSinceReference();
    // Start is called from inside a turn; it counts from here.
    BeginTurn();
    // The first turn is dated exactly at Start and, through BeginTurn, carries the message whose
    // handler called Start.
    m_turnBegan = 0;
    QCoreApplication::instance()->installEventFilter(this);
    m_blocks = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                this, [this] { Waits(); });
    // The timer is made once and kept for later Starts; as a child of this object it goes with the
    // meter.
    if (!m_beat) {
        m_beat = new QTimer(this);
        m_beat->setTimerType(Qt::PreciseTimer);
        m_beat->setInterval(kBeatMs);
        QObject::connect(m_beat, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.elapsed();
            // Example: the last beat at 100 ms and this one at 137 ms give a gap of 137 - 100 - 5
            // = 32 ms, dated 100; a beat that comes early counts 0.
            Keep(m_gaps, {std::max<qint64>(0, now - m_lastBeat - kBeatMs), m_lastBeat});
            m_lastBeat = now;
        });
    }
    m_lastBeat = 0;
    m_beat->start();
    m_running = true;
}

void CTurnMeter::Stop() {
    if (!m_running) {
        return;
    }
    m_running = false;
    m_beat->stop();
    QObject::disconnect(m_blocks);
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeEventFilter(this);
    }
    // Closes the turn in progress, so a job that ends mid-turn still counts it.
    Waits();
}

void CTurnMeter::Unwrap() {
    CWindowTable* windows = CPlatform::Current().windows;
    // Only while it is still ours: a window gone meanwhile has no procedure to give back.
    if (m_wrapped && windows && windows->Exists(m_window) && windows->Proc(m_window) == this) {
        windows->SetProc(m_window, m_wrapped);
    }
    // Cleared even when the procedure could not be returned, so IsWatching turns false.
    m_wrapped = nullptr;
}

LRESULT CTurnMeter::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    IWindowProc* inner = m_wrapped;
    if (!inner) {
        return 0;
    }
    // Only the outermost call is the turn's handler; the calls it makes are its steps.
    const QString name = m_inProgress.isEmpty() ? MessageName(message, wParam) : QString();
    if (!name.isEmpty() && m_running && m_inTurn && !m_turnMessages.contains(name)) {
        m_turnMessages.append(name);
    }
    // Empty names are pushed too, so each nested call's removeLast pops its own entry. Outer
    // WM_COMMAND 1014 with a nested WM_TIMER gives ["command 1014", ""].
    m_inProgress.append(name);
    const LRESULT result = inner->WindowProc(hwnd, message, wParam, lParam);
    m_inProgress.removeLast();
    return result;
}

QString CTurnMeter::MessageName(UINT message, WPARAM wParam) {
    if (message == WM_TIMER) {
        return QStringLiteral("timer %1").arg(wParam);
    }
    if (message == WM_COMMAND) {
        return QStringLiteral("command %1").arg(LOWORD(wParam));
    }
    return QStringLiteral("message 0x%1").arg(QString::number(message, 16).toUpper());
}

// Returns false so every event still reaches its receiver.
bool CTurnMeter::eventFilter(QObject*, QEvent*) {
    // Events come only while the thread works: the first after a wait begins a turn.
    if (!m_inTurn) {
        BeginTurn();
    }
    return false;
}

void CTurnMeter::BeginTurn() {
    m_inTurn = true;
    m_turnBegan = m_clock.elapsed();
    m_turnMessages.clear();
    // Back from a wait inside a handler: the turn goes on with that handler's work.
    if (!m_inProgress.isEmpty() && !m_inProgress.first().isEmpty()) {
        m_turnMessages.append(m_inProgress.first());
    }
}

void CTurnMeter::Waits() {
    if (m_inTurn) {
        Keep(m_turns, {m_clock.elapsed() - m_turnBegan, m_turnBegan, m_turnMessages});
        m_inTurn = false;
    }
}

// Example: with [40, 30, 20, 10, 8], a span of 8 is dropped because it is not longer than the
// last. A span of 25 goes in before 20 and the 8 falls off the end. Equal spans go after those
// already kept.
void CTurnMeter::Keep(QList<Span>& list, const Span& span) {
    if (list.size() == kKept && !(span > list.last())) {
        return;
    }
    list.insert(std::upper_bound(list.begin(), list.end(), span, std::greater<>()), span);
    if (list.size() > kKept) {
        list.removeLast();
    }
}

#pragma once
// One step of the UI thread's work that would wait on the disk, run on a thread of its own: the
// work runs there, and once it has returned its continuation runs on the UI thread, handed over
// through the message loop as the engine's threads hand over their results. The UI thread never
// waits for the work, except when the object goes (or Cancel is called): then a running work is
// joined and a continuation not yet run is dropped, so none ever runs on a destroyed owner.
//
// The work shares nothing with the UI thread but what its closure holds: give it copies.

#include <functional>
#include <memory>
#include <thread>

class CBackgroundStep {
public:
    CBackgroundStep() = default;
    ~CBackgroundStep();
    CBackgroundStep(const CBackgroundStep&) = delete;
    CBackgroundStep& operator=(const CBackgroundStep&) = delete;

    // UI thread. Runs work on a new thread, then `then` on the UI thread. False (nothing runs)
    // while an earlier step has not handed over yet, without a message loop, or without a thread.
    bool Start(std::function<void()> work, std::function<void()> then);
    // From Start until the continuation has run (or was dropped).
    bool IsRunning() const { return m_running; }
    // UI thread. Waits for a running work to return and drops its continuation.
    void Cancel();

private:
    struct Handover {
        bool dropped = false; // UI thread only
    };
    void Join();

    std::thread m_thread;
    std::shared_ptr<Handover> m_handover;
    bool m_running = false;
};

#include "platform/thread/BackgroundStep.h"

#include "platform/Platform.h"
#include "platform/messages/MessageLoop.h"

#include <system_error>

CBackgroundStep::~CBackgroundStep() {
    Cancel();
}

bool CBackgroundStep::Start(std::function<void()> work, std::function<void()> then) {
    IMessageLoop* loop = CPlatform::Current().loop;
    if (m_running || !loop || !work) {
        return false;
    }
    Join(); // a thread whose continuation ran has returned already
    auto handover = std::make_shared<Handover>();
    // Runs on the UI thread; `this` is alive as long as the hand-over was not dropped, which only
    // the UI thread does (Cancel, the destructor).
    auto finish = [this, handover, then = std::move(then)] {
        if (handover->dropped) {
            return;
        }
        Join();
        m_running = false;
        if (then) {
            then();
        }
    };
    try {
        m_thread = std::thread([loop, work = std::move(work), finish = std::move(finish)]() mutable {
            work();
            loop->RunOnUiThread(std::move(finish));
        });
    } catch (const std::system_error&) {
        return false;
    }
    m_handover = handover;
    m_running = true;
    return true;
}

void CBackgroundStep::Cancel() {
    if (m_handover) {
        m_handover->dropped = true;
        m_handover.reset();
    }
    Join();
    m_running = false;
}

void CBackgroundStep::Join() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

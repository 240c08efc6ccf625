#include "mediaengine/core/lookup/LookupThread.h"

#include "mediaengine/Logging.h"
#include "mediaengine/core/lookup/DiscLookup.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <future>

CLookupThread::CLookupThread()
    : m_thread(std::make_unique<QThread>()), m_home(new QObject),
      m_stopped(std::make_shared<std::atomic<bool>>(false)) {
    m_thread->setObjectName(QStringLiteral("disc lookup"));
    m_home->moveToThread(m_thread.get());
    m_thread->start();
}

CLookupThread::~CLookupThread() {
    Stop();
}

void CLookupThread::Lookup(const DiscIds& ids, const LookupSettings& settings,
                           const ReleasePreference& preference,
                           std::function<void(const LookupResult&)> done) {
    if (!m_home) {
        return;
    }
    QObject* home = m_home;
    const std::shared_ptr<std::atomic<bool>> stopped = m_stopped;
    QMetaObject::invokeMethod(home, [home, ids, settings, preference, stopped, done = std::move(done)] {
        auto* lookup = new CDiscLookup(settings, preference, home);
        lookup->Start(ids, [lookup, stopped, done](const LookupResult& result) {
            if (!*stopped) {
                done(result);
            }
            lookup->deleteLater();
        });
    });
}

void CLookupThread::Stop() {
    if (!m_home) {
        return;
    }
    *m_stopped = true;
    QObject* home = std::exchange(m_home, nullptr);
    // Deleted on its own thread: the lookups and their requests go with it, unanswered; then the
    // thread's loop ends. Nothing waits on the network, so this takes a moment; should a `done`
    // still hold the thread (a database another process holds), the caller is not held longer
    // than kStopMs: the thread is left to end on its own, and reports nothing.
    QObject::connect(home, &QObject::destroyed, m_thread.get(), &QThread::quit, Qt::DirectConnection);
    home->deleteLater();
    if (!m_thread->wait(QDeadlineTimer(kStopMs))) {
        qCWarning(lcMediaEngine).noquote()
            << "disc lookup: the lookup thread did not end within" << kStopMs << "ms; left to end on its own";
        QThread* thread = m_thread.release();
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    }
}

LookupResult CLookupThread::LookupAndWait(const DiscIds& ids, const LookupSettings& settings,
                                          const ReleasePreference& preference) {
    CLookupThread thread;
    std::promise<LookupResult> promise;
    std::future<LookupResult> future = promise.get_future();
    thread.Lookup(ids, settings, preference,
                  [&promise](const LookupResult& result) { promise.set_value(result); });
    return future.get();
}

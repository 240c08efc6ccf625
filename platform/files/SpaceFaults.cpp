/*
 * Installs a process-wide fault set that can make free-space queries of chosen drives block. Each
 * set installs itself when constructed and puts the previous set back when destroyed. A CQuery
 * looks up the installed set under the install lock, counts itself as a user, records its drive,
 * and waits on the set's condition variable while that drive is hung. Release and destruction
 * clear the hung drives and wake the waiters, and the destructor then waits until every user has
 * left.
 */
#include "platform/files/SpaceFaults.h"

namespace {

// The installed set. A query takes it and counts itself as its user under this lock, so a set
// being removed knows every query that may still use it.
std::mutex g_installLock;
CSpaceFaults* g_installed = nullptr;

CSpaceFaults* Install(CSpaceFaults* faults) {
    std::lock_guard lock(g_installLock);
    CSpaceFaults* previous = g_installed;
    g_installed = faults;
    return previous;
}

} // namespace

CSpaceFaults::CSpaceFaults() : m_previous(Install(this)) {}

CSpaceFaults::~CSpaceFaults() {
    // Uninstalling first means no later query can pick this set up, so the user count below can
    // only fall.
    Install(m_previous);
    std::unique_lock lock(m_mutex);
    m_hung.clear();
    m_changed.notify_all();
    // Waiting here keeps a query's destructor from touching a destroyed mutex.
    m_changed.wait(lock, [this] { return m_users == 0; });
}

void CSpaceFaults::Hang(QChar drive) {
    std::lock_guard lock(m_mutex);
    m_hung.insert(drive.toUpper());
}

void CSpaceFaults::Release() {
    std::lock_guard lock(m_mutex);
    m_hung.clear();
    m_changed.notify_all();
}

int CSpaceFaults::Hanging() const {
    std::lock_guard lock(m_mutex);
    return m_hanging;
}

int CSpaceFaults::Queries(QChar drive) const {
    std::lock_guard lock(m_mutex);
    return int(m_queries.count(drive.toUpper()));
}

CSpaceFaults::CQuery::CQuery(QChar drive) {
    {
        std::lock_guard install(g_installLock);
        m_faults = g_installed;
        if (!m_faults)
            return;
        std::lock_guard lock(m_faults->m_mutex);
        // The count is raised while the install lock is still held, so a destructor's Install
        // cannot slip in between the lookup and the count.
        ++m_faults->m_users;
    }
    const QChar letter = drive.toUpper();
    std::unique_lock lock(m_faults->m_mutex);
    m_faults->m_queries.append(letter);
    if (m_faults->m_hung.contains(letter)) {
        ++m_faults->m_hanging;
        m_faults->m_changed.wait(lock, [&] { return !m_faults->m_hung.contains(letter); });
        --m_faults->m_hanging;
    }
}

CSpaceFaults::CQuery::~CQuery() {
    if (!m_faults)
        return;
    std::lock_guard lock(m_faults->m_mutex);
    --m_faults->m_users;
    m_faults->m_changed.notify_all();
}

/*
 * Runs a minimal HTTP/1.1 server on the loopback address, on a thread of its own. The constructor
 * moves a home object to that thread, creates the listener there, and blocks until the chosen port
 * is known. Each connection gathers bytes until the header is complete, then parses the path,
 * query and User-Agent, logs the request under the mutex, and asks the handler for an answer. The
 * reply is written after the answer's delay, and the socket is then closed. `Stop` deletes the
 * listener and home on their own thread and ends that thread; the destructor calls it.
 */
#include "tests/support/LocalHttpServer.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QMetaObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <future>

CLocalHttpServer::CLocalHttpServer(Handler handler)
    : m_handler(std::move(handler)), m_thread(std::make_unique<QThread>()), m_home(new QObject) {
    m_home->moveToThread(m_thread.get());
    m_thread->start();
    std::promise<quint16> port;
    // `port` is captured by reference; this holds because the constructor waits on its future
    // below, so it does not return before the value is set.
    QMetaObject::invokeMethod(m_home, [this, &port] {
        m_server = new QTcpServer;
        // Port 0 lets the system pick a free port, and `Root` reports that port.
        m_server->listen(QHostAddress::LocalHost, 0);
        // Kept on the heap because the connection lambdas share it; it is deleted when the server
        // is destroyed, and `atMs` counts from here.
        auto* clock = new QElapsedTimer;
        clock->start();
        QObject::connect(m_server, &QObject::destroyed, [clock] { delete clock; });
        QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this, clock] {
            while (QTcpSocket* socket = m_server->nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, clock] {
                    // A request can arrive in pieces, so the bytes collected so far are kept on
                    // the socket between reads.
                    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
                    socket->setProperty("head", head);
                    // Nothing happens until the blank line that ends the header. After that,
                    // "answered" makes sure a socket gets only one reply even if more bytes
                    // follow.
                    if (!head.contains("\r\n\r\n") || socket->property("answered").toBool()) {
                        return;
                    }
                    socket->setProperty("answered", true);
                    HttpRequest request;
                    const QList<QByteArray> lines = head.left(head.indexOf("\r\n\r\n")).split('\n');
                    // The target is the second field of the request line. For example, "GET
                    // /ws/2/discid/abc?inc=x HTTP/1.1" gives the path "/ws/2/discid/abc" and the
                    // query "inc=x".
                    const QByteArray target = lines.value(0).split(' ').value(1);
                    const qsizetype question = target.indexOf('?');
                    request.path = QString::fromLatin1(question < 0 ? target : target.left(question));
                    request.query = question < 0 ? QString() : QString::fromLatin1(target.mid(question + 1));
                    for (const QByteArray& line : lines) {
                        // Header names are matched regardless of case. The 11 bytes skipped are
                        // "user-agent:", and `trimmed` drops the blank and the '\r' left by
                        // splitting on '\n'.
                        if (line.toLower().startsWith("user-agent:")) {
                            request.userAgent = line.mid(11).trimmed();
                        }
                    }
                    request.atMs = clock->elapsed();
                    {
                        const std::lock_guard lock(m_mutex);
                        m_requests.append(request);
                    }
                    // The handler runs on the server thread and outside the lock, so it may take
                    // its time without blocking `Requests`.
                    const HttpAnswer answer = m_handler(request);
                    // The reason phrase is always "X"; the status code and Content-Length carry
                    // the meaning.
                    QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) +
                                       " X\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
                                       "\r\nConnection: close\r\n";
                    if (!answer.location.isEmpty()) {
                        reply += "Location: " + answer.location + "\r\n";
                    }
                    if (!answer.retryAfter.isEmpty()) {
                        reply += "Retry-After: " + answer.retryAfter + "\r\n";
                    }
                    reply += "\r\n" + answer.body;
                    // The socket is the timer's context, so a delayed reply is dropped if the
                    // socket is gone before the delay ends.
                    QTimer::singleShot(answer.delayMs, socket, [socket, reply] {
                        socket->write(reply);
                        socket->disconnectFromHost();
                    });
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        port.set_value(m_server->serverPort());
    });
    m_port = port.get_future().get();
}

CLocalHttpServer::~CLocalHttpServer() {
    Stop();
}

// Returns at once when the thread has already stopped, so the destructor may call this after an
// explicit `Stop`. The blocking call deletes the server and home on their own thread and waits for
// that to finish before the thread quits.
void CLocalHttpServer::Stop() {
    if (!m_thread->isRunning()) {
        return;
    }
    QMetaObject::invokeMethod(
        m_home,
        [this] {
            delete m_server;
            delete m_home;
        },
        Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

QString CLocalHttpServer::Root() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QList<HttpRequest> CLocalHttpServer::Requests() const {
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

/*
 * Runs a QTcpServer in the event loop of a dedicated thread and answers requests from a list of
 * prepared routes. The constructor blocks until the port is known, so url() can be used straight
 * after it. Each new connection goes to serve(), which gathers the request head, asks
 * Shared::answerFor() for a route and writes the reply at once or from a timer. The test's thread
 * and the server's thread share the routes and both logs through Shared, under its mutex.
 */
#include "LocalHttpServer.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

struct LocalHttpServer::Shared
{
    mutable QMutex mutex;
    std::vector<Route> routes;
    QStringList requests;
    QStringList userAgents;

    // The route for a request line's target, or a 404.
    Route answerFor(const QByteArray& target, const QByteArray& userAgent)
    {
        const QUrl url(QString::fromLatin1(target));
        const QString query = QUrlQuery(url).toString(QUrl::FullyDecoded);
        QMutexLocker lock(&mutex);
        // Logged before the routes are tried, so a request that ends in a 404 is listed too. The
        // question mark is there even without a query: a request for /a is logged as "/a?".
        requests << url.path() + u'?' + query;
        userAgents << QString::fromLatin1(userAgent);
        for (const Route& route : routes) {
            if (route.path == url.path() &&
                (route.queryContains.isEmpty() || query.contains(route.queryContains)))
                return route;
        }
        return Route{url.path(), {}, 404, "text/plain", "Not Found", 0};
    }
};

namespace {

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Reads one request from `socket` and answers it once its head is whole.
void serve(QTcpSocket* socket, const std::shared_ptr<LocalHttpServer::Shared>& shared)
{
    // A request head may arrive in several pieces, so the buffer has to outlive each readyRead
    // call; the lambda's shared pointer keeps it as long as the connection exists.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, shared, buffer] {
        buffer->append(socket->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        QByteArray userAgent;
        for (const QByteArray& line : lines) {
            if (line.toLower().startsWith("user-agent:"))
                userAgent = line.mid(11).trimmed();
        }
        buffer->clear();
        const LocalHttpServer::Route route = shared->answerFor(requestLine.value(1), userAgent);
        const auto answer = [socket, route] {
            if (socket->state() != QAbstractSocket::ConnectedState)
                return;
            QByteArray head =
                "HTTP/1.1 " + QByteArray::number(route.status) + ' ' + reasonOf(route.status) + "\r\n";
            head += "Content-Type: " + route.contentType + "\r\n";
            head += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
            head += "Connection: close\r\n\r\n";
            socket->write(head + route.body);
            socket->disconnectFromHost();
        };
        // The socket is the timer's context object, so a delayed reply is dropped if the client
        // has gone and the socket was deleted meanwhile.
        if (route.delayMs > 0)
            QTimer::singleShot(route.delayMs, socket, answer);
        else
            answer();
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

} // namespace

LocalHttpServer::LocalHttpServer() : m_shared(std::make_shared<Shared>())
{
    m_thread.start();
    // The listening socket lives on the server's thread; the port is known once it listens.
    auto* server = new QTcpServer;
    server->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, server, &QObject::deleteLater);
    QSemaphore listening;
    quint16 port = 0;
    // Queued, so that the lambda runs on the server's thread. It writes to port and listening in
    // this stack frame, which stays valid because acquire() holds the constructor until release().
    QMetaObject::invokeMethod(
        server,
        [server, shared = m_shared, &port, &listening] {
            server->listen(QHostAddress::LocalHost, 0);
            port = server->serverPort();
            QObject::connect(server, &QTcpServer::newConnection, server, [server, shared] {
                while (QTcpSocket* socket = server->nextPendingConnection())
                    serve(socket, shared);
            });
            listening.release();
        },
        Qt::QueuedConnection);
    listening.acquire();
    m_port = port;
}

LocalHttpServer::~LocalHttpServer()
{
    // quit() ends the event loop, and the finished signal then has the server deleted. wait() must
    // follow, since a QThread may not be destroyed while it runs.
    m_thread.quit();
    m_thread.wait();
}

void LocalHttpServer::addRoute(Route route)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->routes.push_back(std::move(route));
}

QUrl LocalHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

QStringList LocalHttpServer::requests() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->requests;
}

QStringList LocalHttpServer::userAgents() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->userAgents;
}

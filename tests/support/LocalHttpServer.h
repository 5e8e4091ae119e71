#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QUrl>

#include <memory>
#include <vector>

class QTcpServer;

// A small HTTP server on the loopback address that stands in for the public services in
// tests: it answers each request with the first route whose path and query words match,
// after the route's delay, from a thread of its own (so a test may wait in a blocking call,
// or run the program as a child process, while it answers). Nothing leaves the machine.
class LocalHttpServer final
{
public:
    struct Route
    {
        QString path;          // "/api/books"
        QString queryContains; // a word of the decoded query, or empty for any
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
        int delayMs = 0;
    };

    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    void addRoute(Route route);
    // "http://127.0.0.1:PORT" with `path` below it.
    QUrl url(const QString& path = {}) const;
    // The requests served so far, as "PATH?DECODED-QUERY", and their User-Agent headers.
    QStringList requests() const;
    QStringList userAgents() const;

    // What the server's thread and the test share: the routes and what was asked.
    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    QThread m_thread;
    quint16 m_port = 0;
};

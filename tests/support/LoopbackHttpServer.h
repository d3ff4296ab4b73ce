#pragma once
// A small HTTP/1.1 server on 127.0.0.1 (ephemeral port) for the web query and update
// tests: each path answers with a status and a body, optionally cut off after some
// bytes with the full length announced. Every request target and user agent is kept.

#include <QHostAddress>
#include <QMap>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

class LoopbackHttpServer : public QObject
{
public:
    struct Route
    {
        Route(int s = 200, QByteArray b = {}, qsizetype cut = -1, QByteArray where = {})
            : status(s), body(std::move(b)), cutAfter(cut), location(std::move(where))
        {
        }
        int status = 200;
        QByteArray body;
        qsizetype cutAfter = -1;   // bytes of the body sent before the connection is closed
        QByteArray location;       // a Location header for redirects
    };

    LoopbackHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    void Set(const QString& path, const Route& route) { m_routes[path] = route; }
    void Set(const QString& path, const QByteArray& body) { m_routes[path] = Route{200, body}; }
    QStringList Targets() const { return m_targets; }
    QList<QByteArray> UserAgents() const { return m_agents; }
    // Stops listening: later connections are refused.
    void Close() { m_server.close(); }

private:
    void Serve(QTcpSocket* socket)
    {
        QByteArray& request = m_pending[socket];
        request += socket->readAll();
        const qsizetype end = request.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = request.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        const QString target = QString::fromLatin1(first.value(1));
        m_targets << target;
        for (const QByteArray& line : lines)
            if (line.toLower().startsWith("user-agent:"))
                m_agents << line.mid(11).trimmed();
        m_pending.remove(socket);
        const QString path = target.left(target.indexOf(QLatin1Char('?')) < 0 ? target.size() : target.indexOf(QLatin1Char('?')));
        const Route route = m_routes.value(path, Route{404, "not here"});
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(route.status) + " X\r\nContent-Length: "
                           + QByteArray::number(route.body.size()) + "\r\nConnection: close\r\n";
        if (!route.location.isEmpty())
            reply += "Location: " + route.location + "\r\n";
        reply += "\r\n";
        reply += route.cutAfter >= 0 ? route.body.left(route.cutAfter) : route.body;
        socket->write(reply);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QMap<QString, Route> m_routes;
    QMap<QTcpSocket*, QByteArray> m_pending;
    QStringList m_targets;
    QList<QByteArray> m_agents;
};

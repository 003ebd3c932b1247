#pragma once
// A loopback port that nothing listens on, for tests of a refused connection.
#include <QHostAddress>
#include <QTcpServer>

inline quint16 ClosedLoopbackPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

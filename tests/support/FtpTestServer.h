#pragma once
// A real anonymous FTP server on 127.0.0.1 for the download tests: the script
// tests/support/ftp_server.py under Debian's own Python (/usr/bin/python3,
// which holds python3-pyftpdlib), started on a free port and stopped with the
// object. It serves a folder of its own, which the test fills; it answers
// RETR with "150 Opening BINARY mode data connection for NAME (N bytes)."
// and can add names to every name listing that are no files, hold back the
// data of every listing as a distant server does, and send slowly.
#include "support/LoopbackPort.h"
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>

#ifndef ZP4_SOURCE_DIR
#error "FtpTestServer.h needs ZP4_SOURCE_DIR"
#endif

class FtpTestServer {
public:
    // The server's folder holds ZP4/firmware/; start() serves it.
    FtpTestServer() { QDir(root.path()).mkpath(QStringLiteral("ZP4/firmware")); }
    ~FtpTestServer() { stop(); }
    FtpTestServer(const FtpTestServer &) = delete;
    FtpTestServer &operator=(const FtpTestServer &) = delete;

    // Puts a file into the server's ZP4/firmware/ folder.
    void put(const QString &name, const QByteArray &content) const
    {
        QFile file(QDir(root.path()).filePath(QStringLiteral("ZP4/firmware/") + name));
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }

    // Starts the server; extraNames are added to every name listing. False
    // when it did not come up within a few seconds.
    bool start(const QStringList &extraNames = {})
    {
        QStringList arguments{QStringLiteral(ZP4_SOURCE_DIR "/tests/support/ftp_server.py"), root.path()};
        for (const QString &name : extraNames)
            arguments << QStringLiteral("--extra") << name;
        if (listDelaySeconds > 0)
            arguments << QStringLiteral("--list-delay") << QString::number(listDelaySeconds);
        if (rateBytesPerSecond > 0)
            arguments << QStringLiteral("--rate") << QString::number(rateBytesPerSecond);
        process.setProgram(QStringLiteral("/usr/bin/python3"));
        process.setArguments(arguments);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start();
        if (!process.waitForStarted(5000))
            return false;
        QElapsedTimer clock;
        clock.start();
        QByteArray line;
        while (clock.elapsed() < 10000 && !line.endsWith('\n')) {
            if (process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(100);
            line += process.readAllStandardOutput();
        }
        if (!line.startsWith("PORT "))
            return false;
        m_port = quint16(line.mid(5).trimmed().toUInt());
        return m_port != 0;
    }

    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.closeWriteChannel();   // the script ends when its input closes
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }

    quint16 port() const { return m_port; }
    QString address() const { return QStringLiteral("ftp://127.0.0.1:%1").arg(m_port); }
    QString firmwareFolder() const { return QDir(root.path()).filePath(QStringLiteral("ZP4/firmware")); }

    // The server's own log (standard error), for failure messages.
    QString log() { return QString::fromLocal8Bit(process.readAllStandardError()); }

    QTemporaryDir root;
    QProcess process;
    // Set before start(): how long every listing's data is held back after
    // its transfer has started, and the most bytes per second a data
    // connection sends (0: no limit).
    double listDelaySeconds = 0;
    int rateBytesPerSecond = 0;

private:
    quint16 m_port = 0;
};

// A small valid Intel HEX firmware file.
inline QByteArray ValidHex()
{
    return QByteArrayLiteral(":10080000000102030405060708090A0B0C0D0E0F70\r\n:00000001FF\r\n");
}

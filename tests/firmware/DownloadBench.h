#pragma once
// A desk for the download tests: the main window after start-up, connected
// to the test radio over TCP on 127.0.0.1, a firmware folder of its own, and a
// real FTP server on 127.0.0.1 that the "FTPServer" setting names.
#include "connection/ConnectionTestSupport.h"
#include "firmware/Download.h"
#include "support/FtpTestServer.h"

#include <QLabel>
#include <QPushButton>

namespace DownloadTest {

struct Bench {
    Bench()
    {
        // A ZP4 by its option modules (16 characters, "1" before the ";").
        radio.setReply(QByteArrayLiteral("OM;"), QByteArray("OM") + QByteArray(12, '0') + QByteArray("1;"));
        radioUp = radio.startTcp();
        w = ConnectionTest::ReadyWindow();
        Globals::m_Networked = true;
        Globals::m_IP = QStringLiteral("127.0.0.1");
        Globals::m_PortNum = radio.port();
        linkOpen = radioUp && w->OpenLink(QString());
        Globals::m_FolderPath = folder.path() + QLatin1Char('/');
        w->Checklocalfiles();
        Download::m_FTPServer = server.address();
        radio.clearLog();
        desk.rec->boxes.clear();
    }
    ~Bench()
    {
        Download::m_FTPServer = Download::DefaultServer();
        Download::m_ListingTimeout = 60;
        Download::m_TransferTimeout = 60;
        Download::m_ConnectTimeout = 20;
        Download::m_CurlProgram = QStringLiteral("curl");
    }

    // Starts the server (after the test has put its files); points the
    // setting at it.
    bool startServer(const QStringList &extraNames = {})
    {
        if (!server.start(extraNames))
            return false;
        Download::m_FTPServer = server.address();
        return true;
    }

    void putLocal(const QString &name, const QByteArray &content) const
    {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }
    QByteArray local(const QString &name) const
    {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
    }
    // Everything in the firmware folder, hidden entries included.
    QStringList entries() const
    {
        QStringList names = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }
    QStringList log() const { return ConnectionTest::Desk::logLines(w); }

    ConnectionTest::Desk desk;
    FakeRadio radio;
    QTemporaryDir folder;
    FtpTestServer server;
    Window1Class *w = nullptr;
    bool radioUp = false;
    bool linkOpen = false;
};

} // namespace DownloadTest

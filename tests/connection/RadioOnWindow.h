#pragma once
// The main window's radio link opened on the test radio, over a
// pseudo-terminal or TCP on 127.0.0.1.
#include "app/Window1.h"
#include "link/DataIO.h"
#include "link/Globals.h"
#include "support/FakeRadio.h"

#include <QSerialPort>
#include <QTcpSocket>
#include <memory>

struct RadioOnWindow {
    std::unique_ptr<FakeRadio> radio;

    bool open(Window1Class *w, bool tcp)
    {
        radio = std::make_unique<FakeRadio>();
        if (tcp) {
            if (!radio->startTcp())
                return false;
            Globals::m_Networked = true;
            Globals::m_IP = QStringLiteral("127.0.0.1");
            Globals::m_PortNum = radio->port();
        } else {
            if (!radio->startPty())
                return false;
            Globals::m_Networked = false;
            w->DataIO1->SerialPort = radio->slavePath();
        }
        if (!w->DataIO1->Open())
            return false;
        if (tcp) {
            // The radio takes the connection on its own thread: make sure it
            // has, so nothing it sends is lost.
            w->DataIO1->Write(QByteArrayLiteral("X;"));
            if (!radio->waitForCommands(1, 2000))
                return false;
            radio->clearLog();
        }
        return true;
    }

    void close(Window1Class *w)
    {
        if (w) {
            w->Serial1->close();
            w->NetworkSocket->abort();
        }
        radio.reset();
    }
};

/*
 * Sets up a FakeRadio and a DataIO endpoint over a pty or over TCP, and points Globals at that
 * radio. The destructor tears the link down. resetState and addTransportRows prepare each test and
 * its data.
 */
#include "support/LinkFixture.h"

#include "link/Globals.h"
#include "platform/Clock.h"
#include "support/TestHooks.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

// io is built from serial and socket, which are declared before it and so already exist.
LinkFixture::LinkFixture(Transport transport, bool open) : io(&serial, &socket), m_transport(transport)
{
    if (transport == Pty) {
        m_ok = radio.startPty();
        Globals::m_Networked = false;
        io.SerialPort = radio.slavePath();
    } else {
        m_ok = radio.startTcp();
        Globals::m_Networked = true;
        Globals::m_IP = QStringLiteral("127.0.0.1");
        Globals::m_PortNum = radio.port();
    }
    // Open is tried only when the radio started, so ok() is false for either failure.
    if (m_ok && open)
        m_ok = io.Open();
}

LinkFixture::~LinkFixture()
{
    // The program's side is closed before the radio stops.
    if (serial.isOpen())
        serial.close();
    socket.abort();
    radio.stop();
}

bool LinkFixture::waitForInput(qint64 count, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // Polls every 2 ms without processing events. A count of 0 returns true at once.
    while (io.BytesAvailable() < count) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(2);
    }
    return true;
}

void LinkFixture::addTransportRows()
{
    QTest::addColumn<int>("transport");
    QTest::newRow("pty") << int(Pty);
    QTest::newRow("tcp") << int(Tcp);
}

void LinkFixture::resetState()
{
    // Clock::setVirtual(false) also undoes a VirtualClock that an earlier test left on.
    Globals::reset();
    TestHooks::install();
    Clock::setVirtual(false);
}

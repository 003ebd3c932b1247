#pragma once
// A radio link for tests: a serial port, a socket, the endpoint over them and
// the test radio, connected over a pseudo-terminal or over TCP on 127.0.0.1.
// The endpoint becomes DataIO::endpoint() for as long as the fixture lives.
#include "link/DataIO.h"
#include "support/FakeRadio.h"

#include <QSerialPort>
#include <QTcpSocket>

class LinkFixture {
public:
    enum Transport { Pty, Tcp };

    // Starts the radio and points Globals at it (serial mode with the pty, or
    // network mode with 127.0.0.1:port); opens the endpoint when open is true.
    explicit LinkFixture(Transport transport, bool open = true);
    ~LinkFixture();

    bool ok() const { return m_ok; }
    Transport transport() const { return m_transport; }

    // Waits in real time (no events) until the endpoint holds at least count
    // received bytes; false after timeoutMs.
    bool waitForInput(qint64 count, int timeoutMs = 2000);

    // QTest data helpers: a column "transport" with the rows "pty" and "tcp".
    static void addTransportRows();

    // The state each link test starts from: Globals reset, the test hooks
    // installed, the clock real.
    static void resetState();

    FakeRadio radio;
    QSerialPort serial;
    QTcpSocket socket;
    DataIO io;

private:
    Transport m_transport;
    bool m_ok = false;
};

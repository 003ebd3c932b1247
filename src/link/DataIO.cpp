/*
 * Routes every radio byte through one endpoint object, picking the TCP socket or the serial port
 * at each call from Globals::m_Networked. Before each read it pumps the current port with its
 * signals blocked, so that received bytes reach Qt's buffer even outside the event loop. It also
 * installs that pump in Events, so that a thread sleep still sees arriving data. The constructor
 * registers the object as the global endpoint and turns readyRead into Events::inputArrived.
 * beginExchange and endExchange keep a nesting count that refuses exchanges begun from deeper
 * event handlers.
 */
#include "link/DataIO.h"

#include "app/Window1.h"
#include "link/Globals.h"
#include "platform/Events.h"
#include "platform/Modal.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSerialPort>
#include <QSignalBlocker>
#include <QTcpSocket>
#include <QWidget>

#include <termios.h>

namespace {
// QPointer turns null when the DataIO is destroyed, so endpoint() then falls back to the main
// window's object.
QPointer<DataIO> g_endpoint;
DataIO::LineWatch g_lineWatch = nullptr;

// Reports the total now waiting in the port's buffer, not just the bytes that came in this time.
void WatchInput(QIODevice *port)
{
    if (g_lineWatch)
        g_lineWatch(false, port->bytesAvailable());
}

// Output that has not left the port after this long is left to the OS.
constexpr int kWriteWaitMs = 1000;

// Sends the port's output now and waits, with its signals held off, until it
// has left or kWriteWaitMs has passed.
template <class Port>
void pushOutput(Port *port)
{
    // flush() alone may leave bytes queued; the wait only runs when some remain, and blocking the
    // signals keeps handlers from running during it.
    port->flush();
    if (port->bytesToWrite() > 0) {
        const QSignalBlocker blocker(port);
        port->waitForBytesWritten(kWriteWaitMs);
    }
}
} // namespace

int DataIO::connectTimeoutMs = 5000;

void DataIO::setLineWatch(LineWatch watch) { g_lineWatch = watch; }

DataIO::DataIO(QSerialPort *serial, QTcpSocket *socket, QObject *parent)
    : QObject(parent), m_serial(serial), m_socket(socket)
{
    // The last object built wins. The pump lambda reads g_endpoint at call time, so it always
    // pumps the current endpoint and does nothing once that endpoint is gone.
    g_endpoint = this;
    // Data that arrive while events run end the waits for a reply at once
    // (the pump holds these signals off, and reads what it pulled itself).
    if (m_serial)
        connect(m_serial, &QIODevice::readyRead, this, [this] {
            WatchInput(m_serial);
            Events::inputArrived();
        });
    if (m_socket)
        connect(m_socket, &QIODevice::readyRead, this, [this] {
            WatchInput(m_socket);
            Events::inputArrived();
        });
    Events::setPump([](int ms) {
        if (g_endpoint)
            g_endpoint->pump(ms);
    });
}

DataIO::~DataIO()
{
    // Only the registered object unregisters, so destroying an older DataIO leaves a newer one's
    // pump in place.
    if (g_endpoint == this) {
        g_endpoint = nullptr;
        Events::setPump(nullptr);
    }
}

DataIO *DataIO::endpoint()
{
    if (g_endpoint)
        return g_endpoint.data();
    return Window1()->DataIO1;
}

// For example, code 10 gives 19200 and code 7 gives 0, which Reset takes as "keep the current
// rate".
qint64 DataIO::baudForCode(qint64 code)
{
    switch (code) {
    case 6: return 4800;
    case 8: return 9600;
    case 10: return 19200;
    case 12: return 38400;
    default: return 0;
    }
}

qint64 DataIO::codeForBaud(qint64 rate)
{
    switch (rate) {
    case 4800: return 6;
    case 9600: return 8;
    case 19200: return 10;
    case 38400: return 12;
    default: return 0;
    }
}

// ---- pump ----

void DataIO::pump(int ms)
{
    // A negative wait becomes 0, meaning look without waiting.
    if (ms < 0)
        ms = 0;
    if (Globals::m_Networked)
        pumpSocket(ms);
    else
        pumpSerial(ms);
}

void DataIO::pumpSerial(int ms)
{
    if (!m_serial || !m_serial->isOpen())
        return;
    const QSignalBlocker blocker(m_serial);
    if (m_serial->waitForReadyRead(ms))
        WatchInput(m_serial);
    else
        m_serial->clearError(); // a plain time-out leaves the port usable
}

void DataIO::pumpSocket(int ms)
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    const QSignalBlocker blocker(m_socket);
    if (m_socket->waitForReadyRead(ms))
        WatchInput(m_socket);
}

// The network branch only requires the socket to be open, not connected: pumpSocket skips a
// disconnected socket, but bytes buffered before the drop can still be read.
QIODevice *DataIO::pumpedInput()
{
    if (Globals::m_Networked) {
        if (!m_socket || !m_socket->isOpen())
            return nullptr;
        pumpSocket(0);
        return m_socket;
    }
    if (!m_serial || !m_serial->isOpen())
        return nullptr;
    pumpSerial(0);
    return m_serial;
}

void DataIO::flushAfterRead(QIODevice *input)
{
    // Only the connected socket gets this; serial reads send nothing.
    if (input == m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->flush();
}

// ---- operations ----

bool DataIO::Write(const QByteArray &data)
{
    if (Globals::m_Networked) {
        if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
            return false; // not connected: the bytes are lost
        if (data.isEmpty())
            return true;
        if (m_socket->write(data) != data.size())
            return false;
        pushOutput(m_socket);
        if (g_lineWatch)
            g_lineWatch(true, data.size());
        // The connection can drop while output is pushed, so the result reflects the state after
        // the push.
        return m_socket->state() == QAbstractSocket::ConnectedState;
    }
    if (!m_serial || !m_serial->isOpen())
        return false;
    if (data.isEmpty())
        return true;
    if (m_serial->write(data) != data.size())
        return false;
    pushOutput(m_serial);
    if (g_lineWatch)
        g_lineWatch(true, data.size());
    return true;
}

void DataIO::applyRequestToSend()
{
    // A pseudo-terminal (and some adapters) have no RTS line: best effort.
    if (!m_serial->setRequestToSend(RequestToSend))
        m_serial->clearError();
}

bool DataIO::Open()
{
    if (Globals::m_Networked) {
        if (!m_socket)
            return false;
        // Cleared first so that a successful open leaves lastOpenError() at 0.
        m_lastOpenError = 0;
        const QString address = Globals::m_IP;
        const qint64 port = Globals::m_PortNum;
        // A port outside 1..65535 never tries to connect. Port 0, for example, shows "Socket
        // Error: 8".
        if (port < 1 || port > 65535) {
            m_lastOpenError = SocketBadPort;
        } else {
            m_socket->connectToHost(address, static_cast<quint16>(port));
            if (!m_socket->waitForConnected(connectTimeoutMs)) {
                m_lastOpenError = socketErrorCode();
                // Do not leave a half-made connection attempt behind.
                if (m_socket->state() != QAbstractSocket::UnconnectedState)
                    m_socket->abort();
            }
        }
        if (m_lastOpenError != 0) {
            Modal::messageBox(qobject_cast<QWidget *>(parent()), QString(),
                              QStringLiteral("RS232 Server not found on %1:%2\nSocket Error: %3")
                                  .arg(address)
                                  .arg(port)
                                  .arg(m_lastOpenError));
            return false;
        }
        // Reached only when the connect succeeded; the state check still guards against a drop
        // just after it.
        return m_socket->state() == QAbstractSocket::ConnectedState;
    }

    if (!m_serial)
        return false;
    // Open always starts at 9600 whatever Baud holds; only Reset applies Baud.
    m_serial->setPortName(SerialPort);
    m_serial->setBaudRate(QSerialPort::Baud9600);
    if (!m_serial->open(QIODevice::ReadWrite))
        return false;
    applyRequestToSend();
    return true;
}

void DataIO::Close()
{
    if (Globals::m_Networked) {
        if (!m_socket)
            return;
        m_socket->close();
        // close() can leave the socket closing while output drains; abort() makes it unconnected
        // at once, so the next Open starts clean.
        if (m_socket->state() != QAbstractSocket::UnconnectedState)
            m_socket->abort();
        return;
    }
    if (m_serial && m_serial->isOpen())
        m_serial->close();
}

void DataIO::Flush()
{
    if (Globals::m_Networked) {
        if (!m_socket || !m_socket->isOpen())
            return;
        if (m_socket->state() == QAbstractSocket::ConnectedState)
            m_socket->flush();
        pumpSocket(0);
        // A late reply to an earlier command must not become the answer to
        // the next one: drop what has arrived, as on the serial port.
        m_socket->readAll();
        return;
    }
    if (!m_serial || !m_serial->isOpen())
        return;
    // The order matters. Pending output goes first, then a zero-wait pump pulls bytes held by the
    // OS into Qt's buffer. readAll() then drops Qt's buffer and clear(Input) drops the driver's.
    m_serial->flush();
    pumpSerial(0);
    m_serial->readAll();
    m_serial->clear(QSerialPort::Input);
    m_serial->clearError();
}

QByteArray DataIO::ReadAll()
{
    QIODevice *input = pumpedInput();
    if (!input)
        return {};
    const QByteArray data = input->readAll();
    flushAfterRead(input);
    return data;
}

QByteArray DataIO::LookAhead()
{
    QIODevice *input = pumpedInput();
    if (!input)
        return {};
    // Each call pumps once without waiting, so repeated looks during a reply wait see newly
    // arrived bytes while leaving them for ReadAll.
    return input->peek(input->bytesAvailable());
}

void DataIO::XmitWait()
{
    if (Globals::m_Networked || !m_serial || !m_serial->isOpen())
        return;
    pushOutput(m_serial);
    // pushOutput only empties Qt's buffer; tcdrain waits until the kernel has sent every byte down
    // the line.
    if (m_serial->handle() >= 0)
        ::tcdrain(m_serial->handle());
}

void DataIO::Reset()
{
    if (Globals::m_Networked || !m_serial)
        return;
    m_serial->setPortName(SerialPort);
    // A code that baudForCode does not know yields 0 and leaves the port's rate unchanged.
    const qint64 rate = baudForCode(Baud);
    if (rate > 0)
        m_serial->setBaudRate(static_cast<qint32>(rate));
    if (m_serial->isOpen())
        applyRequestToSend();
}

QByteArray DataIO::Read(qint64 count)
{
    // A count of zero or less returns empty without pumping the port.
    if (count <= 0)
        return {};
    QIODevice *input = pumpedInput();
    if (!input)
        return {};
    const QByteArray data = input->read(count);
    flushAfterRead(input);
    return data;
}

qint64 DataIO::BytesAvailable()
{
    QIODevice *input = pumpedInput();
    if (!input)
        return 0;
    return input->bytesAvailable();
}

// Unlike BytesAvailable, this never pumps, so it can be const.
qint64 DataIO::BytesBuffered() const
{
    if (Globals::m_Networked)
        return m_socket && m_socket->isOpen() ? m_socket->bytesAvailable() : 0;
    return m_serial && m_serial->isOpen() ? m_serial->bytesAvailable() : 0;
}

// ---- errors ----

int DataIO::socketErrorCode() const
{
    // Without a socket there is no error to map, so the result is 99.
    if (!m_socket)
        return SocketOtherError;
    switch (m_socket->error()) {
    case QAbstractSocket::ConnectionRefusedError: return SocketConnectionRefused;
    case QAbstractSocket::RemoteHostClosedError: return SocketRemoteHostClosed;
    case QAbstractSocket::HostNotFoundError: return SocketHostNotFound;
    case QAbstractSocket::SocketAccessError: return SocketAccessDenied;
    case QAbstractSocket::SocketResourceError: return SocketResource;
    case QAbstractSocket::SocketTimeoutError: return SocketTimedOut;
    case QAbstractSocket::NetworkError: return SocketNetworkError;
    default: return SocketOtherError;
    }
}

// ---- exchanges ----

bool DataIO::beginExchange()
{
    // Say an exchange begins at event depth 1 and records 1. A nested call at depth 1, such as
    // GetSerialNumber calling SendCommandGetResponse, raises the count to 2. A handler running
    // inside its wait at depth 2 is refused.
    if (m_exchangeDepth > 0 && Events::depth() > m_exchangeEventDepth)
        return false; // an event handler inside a running exchange's wait
    if (m_exchangeDepth == 0)
        m_exchangeEventDepth = Events::depth();
    ++m_exchangeDepth;
    return true;
}

void DataIO::endExchange()
{
    // The guard keeps an unmatched end from driving the count below zero.
    if (m_exchangeDepth > 0)
        --m_exchangeDepth;
}

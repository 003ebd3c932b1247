#pragma once
// The one radio I/O endpoint: every byte to and from the radio passes here,
// to the TCP serial server in network mode and to the local serial port
// otherwise (decided at each call from Globals::m_Networked).
//
// Qt only moves received bytes into a port's buffer while events run or a
// waitFor... call runs. The endpoint therefore "pumps" the open port itself
// before every read, and installs that pump in Events so that a thread sleep
// (Events::sleepCurrentThread) still sees what the radio sent meanwhile. The
// pump holds the port's signals off, so data-available handlers do not run
// inside a poll. Data that arrive while events run are reported to
// Events::inputArrived, so a wait for a reply ends as soon as it is in.
//
// Exchanges (a command sent and its reply awaited) mark the endpoint busy for
// their whole run. Data-available handlers must leave the input alone while
// exchangeInProgress() is true, and an exchange started from an event that
// runs inside another exchange's wait is refused (beginExchange() is false).
#include <QByteArray>
#include <QObject>
#include <QString>

class QIODevice;
class QSerialPort;
class QTcpSocket;

class DataIO : public QObject {
    Q_OBJECT
public:
    DataIO(QSerialPort *serial, QTcpSocket *socket, QObject *parent = nullptr);
    ~DataIO() override;

    QString SerialPort;          // device path of the local port (e.g. "/dev/ttyUSB0")
    bool RequestToSend = false;  // RTS line state applied by Open and Reset
    qint64 Baud = 0;             // speed code for Reset: 6 = 4800, 8 = 9600, 10 = 19200, 12 = 38400

    // Sends the bytes at once. In network mode they are dropped unless the
    // socket is connected. True when they went out: false when the port is
    // not open, the socket not connected (the server dropped the connection)
    // or the write failed. Callers that wait for a reply may ignore it.
    bool Write(const QByteArray &data);
    // Serial: opens SerialPort at 9600 baud (RTS best effort). Network:
    // connects to Globals::m_IP:m_PortNum, waiting at most connectTimeoutMs;
    // on failure shows "RS232 Server not found on IP:PORT" / "Socket Error: N".
    bool Open();
    void Close();
    // Sends pending output and discards everything received so far.
    void Flush();
    // Everything received, removed from the input (empty when nothing waits).
    QByteArray ReadAll();
    // Everything received, left in the input.
    QByteArray LookAhead();
    // Serial: waits until all output has left the port. Network: nothing.
    void XmitWait();
    // Serial: applies RequestToSend, SerialPort and Baud to the open port.
    void Reset();
    // Up to count received bytes, removed from the input.
    QByteArray Read(qint64 count);
    qint64 BytesAvailable();
    // The received bytes already in the open port's buffer, without pulling
    // more from the OS (for a check right after a pump).
    qint64 BytesBuffered() const;

    QSerialPort *serialPort() const { return m_serial; }
    QTcpSocket *socket() const { return m_socket; }

    // --- exchanges ---
    bool exchangeInProgress() const { return m_exchangeDepth > 0; }
    // Marks an exchange as running. False (and nothing marked) when called
    // from an event handler that runs inside the wait of a running exchange.
    bool beginExchange();
    void endExchange();

    // Holds an exchange for the lifetime of the object.
    class Exchange {
    public:
        explicit Exchange(DataIO *io) : m_io(io), m_held(io && io->beginExchange()) {}
        ~Exchange() { if (m_held) m_io->endExchange(); }
        Exchange(const Exchange &) = delete;
        Exchange &operator=(const Exchange &) = delete;
        bool held() const { return m_held; }
    private:
        DataIO *m_io;
        bool m_held;
    };

    // Pulls what the OS has received into the open port's buffer, waiting at
    // most ms milliseconds for data (0 = just look). Signals stay blocked.
    void pump(int ms);

    // The live endpoint: the most recently built DataIO that still exists
    // (the main window's DataIO1 in the program); else the main window's.
    static DataIO *endpoint();

    // Bound of the network connect in milliseconds.
    static int connectTimeoutMs;

    // --- for the benchmark ---
    // Told on the calling thread, the moment it happens, when the program
    // has handed bytes to the line (out, once the write has returned) and
    // when received bytes reach the port's buffer (in; bytes = what waits
    // there now).
    // Null (the default) for nobody.
    using LineWatch = void (*)(bool out, qint64 bytes);
    static void setLineWatch(LineWatch watch);

    // Socket error codes shown in the "Socket Error: N" line; never 0.
    enum SocketErrorCode {
        SocketConnectionRefused = 1,
        SocketRemoteHostClosed = 2,
        SocketHostNotFound = 3,
        SocketAccessDenied = 4,
        SocketResource = 5,
        SocketTimedOut = 6,
        SocketNetworkError = 7,
        SocketBadPort = 8,
        SocketOtherError = 99,
    };
    // The code of the socket's last error (SocketOtherError for any other).
    int socketErrorCode() const;
    // The code of the last failed network Open (0 after a successful one).
    int lastOpenError() const { return m_lastOpenError; }

    // Speed code <-> baud rate (0 for an unknown code or rate).
    static qint64 baudForCode(qint64 code);
    static qint64 codeForBaud(qint64 rate);

private:
    void pumpSerial(int ms);
    void pumpSocket(int ms);
    // The open port of the current mode, pumped once; null when it is not open.
    QIODevice *pumpedInput();
    // After a read from the connected socket: sends what waits in its output.
    void flushAfterRead(QIODevice *input);
    void applyRequestToSend();

    QSerialPort *m_serial;
    QTcpSocket *m_socket;
    int m_exchangeDepth = 0;
    int m_exchangeEventDepth = 0;
    int m_lastOpenError = 0;
};

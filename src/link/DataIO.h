#pragma once
// The one radio I/O endpoint: every byte to and from the radio passes here,
// to the TCP serial server in network mode and to the local serial port
// otherwise (decided at each call from Globals::m_Networked).
#include <QByteArray>
#include <QObject>
#include <QString>

class QSerialPort;
class QTcpSocket;

class DataIO : public QObject {
    Q_OBJECT
public:
    DataIO(QSerialPort *serial, QTcpSocket *socket, QObject *parent = nullptr);

    QString SerialPort;          // device path of the local port
    bool RequestToSend = false;
    int Baud = 8;                // speed code: 6 = 4800, 8 = 9600, 10 = 19200, 12 = 38400

    void Write(const QByteArray &data);
    bool Open();
    void Close();
    void Flush();
    QByteArray ReadAll();
    QByteArray LookAhead();
    void XmitWait();
    void Reset();
    QByteArray Read(int count);
    qint64 BytesAvailable();

    QSerialPort *serialPort() const { return m_serial; }
    QTcpSocket *socket() const { return m_socket; }

private:
    QSerialPort *m_serial;
    QTcpSocket *m_socket;
};

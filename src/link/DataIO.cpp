#include "link/DataIO.h"

// Placeholder bodies; the radio link fills them in.
DataIO::DataIO(QSerialPort *serial, QTcpSocket *socket, QObject *parent)
    : QObject(parent), m_serial(serial), m_socket(socket) {}
void DataIO::Write(const QByteArray &) {}
bool DataIO::Open() { return false; }
void DataIO::Close() {}
void DataIO::Flush() {}
QByteArray DataIO::ReadAll() { return {}; }
QByteArray DataIO::LookAhead() { return {}; }
void DataIO::XmitWait() {}
void DataIO::Reset() {}
QByteArray DataIO::Read(int) { return {}; }
qint64 DataIO::BytesAvailable() { return 0; }

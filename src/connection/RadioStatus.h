#pragma once
// The texts of the radio status display: the main window's titles, the
// message box and activity-log lines of "Test Communications" and of the
// revision check, and the option-module answer. Pure functions: no window,
// no radio.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace RadioStatusText {

// How the radio is reached, as the texts name it.
struct Link {
    bool networked = false;
    QString server;   // "address:port" (network mode)
    QString port;     // the serial port's name or device path (serial mode)
    QString speed;    // the link speed in baud, e.g. "9600" (serial mode)
};

// "Halvex ZP4 Utility Revision " + version.
QString PlainTitle(const QString &version);
// "Halvex ZP4 Utility v" + version + " - S/N " + serial + " on " + the server,
// or + the port + " at " + speed + " bps".
QString ConnectedTitle(const QString &version, qint64 serialNumber, const Link &link);

// The speed as a whole number of baud ("9600").
QString Speed(double baud);
// The serial number with at least five digits ("00042").
QString Serial(qint64 serialNumber);
// address + ":" + port.
QString Server(const QString &address, qint64 port);

// What "Test Communications" reports for a firmware status ("Main",
// "BootLoader" or "Unknown", any case): the box text and the log line.
struct Report {
    QString box;
    QString log;
};
Report TestReport(const QString &status, const Link &link, const QString &revision);

// The activity-log line of the revision check.
QString CheckLine(const QString &status, const Link &link, const QString &revision);

// The option-module answer to "OM;": true unless the reply is exactly 16
// characters, begins with "OM" (any case), ends with ";" and has a character
// other than "1" just before the ";".
bool OptionModulesSayZP4(const QByteArray &reply);

} // namespace RadioStatusText

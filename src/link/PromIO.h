#pragma once
// The radio's one-byte EEPROM commands and the named address ranges in which
// they may be used.
//
//   read command   "LDPR" bank "." address ";"              (12 characters)
//   write command  "LDPW" bank "." address "." value ";"    (16 characters)
//   read reply     "LDPR" bank "." address "." value ";"    (16 characters)
// Every number is decimal with leading zeros to three digits. A location that
// no range holds gets no command (the empty text).
#include <QByteArray>
#include <QtGlobal>

namespace PromIO {

// EEPROM bank numbers of the range tables.
enum EEPromBank : qint64 {
    BankGPConfig = 0,
    BankWorkingMemories = 1,
    BankTransverter = 2,
    BankFilterConfig = 3,
    BankCWMemory1 = 4,
    BankCWMemory2 = 5,
    BankCWMemory3 = 6,
    BankCWMemory4 = 7,
    BankCWMemory5 = 8,
    BankCWMemory6 = 9,
    BankCWMemory7 = 10,
    BankCWMemory8 = 11,
    BankRFGainCalibration = 77,
    BankMacros12 = 117,
    BankMacros34 = 118,
    BankMacros56 = 119,
    BankMacros78 = 120,
    BankBannerSerial = 131,
};

struct ADDRESSRANGE {
    qint64 eBank = 0;
    quint8 bFirst = 0;
    quint8 bLast = 0;
    char pszName[50] = {};
};

constexpr int kRangeRows = 19;

QByteArray FormatReadByteCommand(qint64 bank, quint8 address);
QByteArray FormatWriteByteCommand(qint64 bank, quint8 address, quint8 value);
// The write command for any location, unchecked, each number in decimal with
// at least three digits: for the one-byte writes that no range guards.
QByteArray WriteByteCommandUnchecked(qint64 bank, qint64 address, qint64 value);
// The reply a read of that location gives when it holds value (no range check).
QByteArray FormatReadByteResponse(qint64 bank, quint8 address, quint8 value);
// True when reply is the well-formed answer to the read command with a value
// of 0 to 255, which then goes into *value; otherwise *value is untouched.
bool ParseReadResponse(const QByteArray &command, const QByteArray &reply, quint8 *value);
// Whether text begins with prefix less one final ";", letter case ignored.
bool StartsWith(const QByteArray &text, const QByteArray &prefix);
bool IsValidAddressRead(qint64 bank, quint8 address);
bool IsValidAddressWrite(qint64 bank, quint8 address);
// A copy of a row, 0 to 18; a row number outside gives an empty row.
ADDRESSRANGE GetAddressRangeRead(qint64 row);
ADDRESSRANGE GetAddressRangeWrite(qint64 row);
// "XQH;"
QByteArray GetXQHCommand();

} // namespace PromIO

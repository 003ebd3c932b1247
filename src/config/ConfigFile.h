#pragma once
// The ".ZP4Config" configuration file: a copy of the radio's EEPROM banks 0 to
// 3 behind a short header, one "MEM2 " line per 32-byte chunk, closed by a
// CRC-32 line. Every line, the last one included, ends with CR LF.
//
// Everything here works on bytes in memory (reading a file from disk aside):
// no window, no radio. The save builds the whole file with BuildConfigFile once
// it holds all the data; the restore reads a file once with ReadConfigFile (or
// checks bytes with VerifyConfigFile) and writes exactly the chunks it returns.
#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace SaveRestoreZP4Config {

// --- layout of the saved EEPROM ---
inline constexpr int kBankCount = 4;                                   // banks 0 to 3
inline constexpr int kBankSize = 256;                                  // addresses 0 to 255
inline constexpr int kChunkSize = 32;                                  // bytes per "MEM2 " line
inline constexpr int kChunkCount = kBankCount * kBankSize / kChunkSize; // 32 data lines
inline constexpr int kEepromSize = kBankCount * kBankSize;             // 1024 bytes
inline constexpr int kWriteChunkSize = 64;                             // bytes per "EW" write
inline constexpr qint64 kMaxConfigFileSize = 1 << 20;                  // larger files are refused

// --- CRC-32 ---

// Folds one line (its characters, no line end) into a running CRC-32 and
// returns the new running value. Folding lines one after another from 0 gives
// the standard CRC-32 of their concatenation. The line is UTF-8 text: a
// character of code 0 to 255 folds as that one code, any other character as
// its UTF-8 bytes (the files themselves are ASCII).
quint32 CalcCrc32(quint32 running, QByteArrayView line);

// True when ch is one character of "0123456789ABCDEF", either case.
bool isDigit(QStringView ch);

// --- lines and names ---

// The serial number with at least five digits: 815 gives "00815".
QString FormatSerialNumber(qint64 serial);

// "MEM2 " + bank + " " + address + " " + count + " " + the data in hexadecimal
// digits (all upper case, two per byte): a 32-byte chunk gives 78 characters.
QByteArray FormatMemLine(int bank, int address, QByteArrayView data);

// The closing line for the running CRC of everything above it:
// "CRC32 = 0x" + the eight upper-case digits of NOT running.
QByteArray FormatCrcLine(quint32 running);

// The suggested name: "SN" + five-digit serial + "." when a serial number is
// given, then yyyymmdd + "T" + hhmmss (24-hour) + ".ZP4Config".
QString TimeStampedFilename(const QDateTime &now, std::optional<qint64> serial);

// The chosen name with ".ZP4Config" appended, unless its last ten characters
// already are ".ZP4Config" (letter case ignored).
QString WithConfigExtension(const QString &fileName);

// The restore's name check: the last nine characters are "ZP4Config" (letter
// case ignored).
bool IsConfigFileName(const QString &fileName);

// --- writer ---

struct ConfigFileHeader {
    QDateTime savedAt;        // local date and time for line 1
    QString utilityVersion;   // the application's short version, "1.25.6.16"
    QString firmwareRevision; // the radio's revision text as shown ("01.07", "N/A", "--")
    qint64 serialNumber = 0;  // the radio's serial number
};

// The complete file: the header lines, one "MEM2 " line per 32-byte chunk of
// eeprom (exactly 1024 bytes: bank 0 address 0 first, bank 3 address 255
// last) and the CRC line. Returns an empty array, with the reason in *error
// when given, for input that cannot make a sound file (wrong data size, a
// negative serial number, a header text holding a line break).
QByteArray BuildConfigFile(const ConfigFileHeader &header, const QByteArray &eeprom,
                           QString *error = nullptr);

// --- reader ---

// Bytes for one EEPROM location range: bank, start address and the data.
struct EepromChunk {
    int bank = 0;
    int address = 0;
    QByteArray data;
    bool operator==(const EepromChunk &) const = default;
};

enum class ConfigFault {
    None,
    Unreadable,        // the file could not be opened or read, or is far too large
    CrcLineMalformed,  // a "CRC32 " line without "= 0x" and eight hexadecimal digits
    CrcMismatch,       // the CRC line does not match the lines above it
    NoCrcLine,         // the file has no (complete) CRC line: cut off or not a backup
    DataAfterCrcLine,  // a data line follows the last CRC line
    BadDataLine,       // a data line that is not exactly what the writer makes
    NoData,            // no data line at all: nothing to restore
    BankIncomplete,    // a bank is only partly covered
};

struct ConfigFileContents {
    ConfigFault fault = ConfigFault::None;
    int line = 0;              // the line (from 1) the fault was found on; 0 for the whole file
    QString reason;            // one line saying why the file is refused (empty when it is not)
    QStringList messages;      // message boxes to show for a refusal, in this order
    QList<qint64> serialNumbers; // values of the serial-number lines, in file order
    // What to write for a sound file: "EW" chunks of 64 bytes, bank by bank
    // and address by address; each bank the file holds is complete, so it is
    // four chunks at 00, 40, 80 and C0. Empty for a refused file.
    QList<EepromChunk> writes;

    bool ok() const { return fault == ConfigFault::None; }
    // False when a serial-number line names another radio (a file without one
    // matches every radio): the user is then asked before anything is written.
    bool SerialNumberMatches(qint64 radioSerial) const;
};

// Checks a whole file and, when it is sound, returns exactly what to write.
// A file is sound when it ends its last CRC line with a line end, that line
// matches everything above it, no data line follows it, every data line is a
// well-formed "MEM2 " line of 32 bytes on a 32-byte boundary of banks 0 to 3,
// no address is covered twice and every bank it names is covered completely.
// Carriage returns are ignored wherever they stand and empty lines are
// skipped, so files with bare line feeds read the same.
ConfigFileContents VerifyConfigFile(QByteArrayView file);

// Reads the file at path once (refusing one larger than kMaxConfigFileSize)
// and checks it with VerifyConfigFile.
ConfigFileContents ReadConfigFile(const QString &path);

// --- texts the restore shows ---

// Box for a name that fails IsConfigFileName.
QString NotAConfigFileText();
// The serial-number question (caution icon, "No" the default button) and the
// explanation under it.
QString SerialMismatchText();
QString SerialMismatchExplanation();

} // namespace SaveRestoreZP4Config

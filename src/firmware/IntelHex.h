#pragma once
// Reader of Intel HEX firmware files, character by character and record by
// record, as the MCU loader reads them:
//  - carriage returns and line feeds are skipped wherever they stand, also
//    between the digits of a record; any other stray character is an error;
//  - each record's bytes, from the count to the checksum, must sum to 0;
//  - types 0 (data), 1 (end of file), 2 and 4 (extended addresses), 3 and 5
//    (start addresses, skipped); any other type is refused;
//  - the file must end with its end-of-file record; what follows it is not
//    read;
//  - every data record is copied into the image, whatever its length; data
//    above 0xFFFF have no place in the 64 KiB image and refuse the file;
//  - a file is reported by its first fault only: once a fault is found the
//    reader stops and tells nothing more (a file cut off inside a record
//    says so, not that the digits it lacks are bad characters).
//
// On top of the reader stands the one rule for a firmware file
// (IntelHex::CheckFirmware): the download keeps a file from the server, and
// the loader sends a file to the radio, only when it holds.
//
// The reader only reads bytes and reports through a callback; the loader and
// the downloads turn the findings into status lines and message boxes.
#include "firmware/McuImage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <bitset>
#include <functional>

class IntelHexReader {
public:
    // Each finding of the reader, as it reads.
    using Reporter = std::function<void(const QString &text)>;

    // The texts the reader reports: the file's fault, in words for the user.
    static constexpr QLatin1String EndFileNotFound{"End File record was not found"};
    static constexpr QLatin1String CutInsideRecord{"Intel Hex file ends in the middle of a record"};
    static constexpr QLatin1String StartNotFound{"Expected start character \":\" not found"};
    static constexpr QLatin1String ChecksumFailed{"Intel Hex checksum verification failed"};
    static constexpr QLatin1String UnknownRecordType{"Intel Hex file contains an unrecognized record type"};
    static constexpr QLatin1String DataAboveImage{
        "Intel Hex file contains data above the MCU memory (address FFFF)"};
    static constexpr QLatin1String BadCharacter{"ERROR: Bad character in BIN file"};

    // image: where the data records go (may be null: nothing is stored).
    explicit IntelHexReader(McuImage *image = nullptr) : m_image(image) {}

    void setReporter(Reporter reporter) { m_reporter = std::move(reporter); }
    const Reporter &reporter() const { return m_reporter; }
    void setImage(McuImage *image) { m_image = image; }

    // Starts reading text from its first byte: read-OK set, end-of-file
    // cleared, offset and address 0, nothing given yet.
    void begin(const QByteArray &text);
    // Whether bytes are left to read.
    bool atEnd() const { return m_pos >= m_text.size(); }

    // Reads records up to and including the next data record or the
    // end-of-file record; false on the first error (and at once once an
    // error was found).
    bool ReadNext();
    // The next character other than CR and LF; empty at the end of the text.
    QString ReadChar();
    // The next two hexadecimal digits as a byte, added to the record sum.
    quint8 ReadByte();
    // The next four digits, high byte first.
    quint16 ReadWord();
    // One hexadecimal digit's value; 0 (and an error) for anything else.
    quint8 NibbleToBin(const QString &character);

    // --- state, as the loader knows it ---
    std::array<quint8, 256> m_abData{};  // the record's data bytes, then its checksum
    quint8 m_bcb = 0;                    // byte count of the current record
    quint16 m_wCheckSum = 0;             // sum of the record's bytes so far
    quint32 m_dwOffset = 0;              // extended address offset
    quint32 m_dwAddress = 0;             // address of the last data record
    bool m_fIsReadOK = false;
    bool m_fIsEndOfFile = false;
    bool m_loading = false;              // true: the download pass, nothing is stored
    int m_dataRecords = 0;               // data records read since begin()

    // Whether a data record read since begin() gave the byte at address
    // (whether or not it was stored).
    bool gave(quint32 address) const { return address < McuImage::Size && m_given.test(address); }

private:
    void report(const QString &text);

    McuImage *m_image;
    Reporter m_reporter;
    QByteArray m_text;
    qsizetype m_pos = 0;
    bool m_inRecord = false;             // between a record's ":" and its checksum
    std::bitset<McuImage::Size> m_given; // addresses the data records gave
};

namespace IntelHex {

// ---- the rule for a firmware file ----
// The one test a firmware file passes before a download keeps it or the
// loader sends it; there is no other. A firmware file is sound when it is no
// larger than LargestFirmwareFile, reads as sound Intel HEX up to its
// end-of-file record, and gives the bytes at 0x0800 and 0x0801, where the
// MCU image checksum word belongs (without it the end block cannot balance
// the image, and the boot loader would refuse the load only after the radio
// has left its firmware).

// A 64 KiB image written as HEX text is a few hundred kilobytes.
constexpr qint64 LargestFirmwareFile = 16 * 1024 * 1024;

// The fault of a file that does not give the byte at address (the first of
// 0x0800 and 0x0801 that it lacks).
QString NoChecksumWord(quint32 address);
inline constexpr QLatin1String TooLarge{"Intel Hex file is too large to be MCU firmware (over 16 MB)"};
inline constexpr QLatin1String Unreadable{"Intel Hex file cannot be read"};

// Reads text with reader (its image, reporter and m_loading as they are set)
// and applies the rule; the fault, if any, goes to the reader's reporter.
bool CheckFirmware(IntelHexReader &reader, const QByteArray &text);
// The same for a file: a file too large or unreadable is reported through
// the reader's reporter too, and is not read.
bool CheckFirmwareFile(IntelHexReader &reader, const QString &path);
// The same with a reader of its own that stores nothing, for the downloads:
// false with the fault in *fault.
bool CheckFirmwareFile(const QString &path, QString *fault = nullptr);

} // namespace IntelHex

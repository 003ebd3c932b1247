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
//  - a file is reported by its first fault: each finding reaches the user
//    once, and a record that already failed is not tested further (a file
//    cut off inside a record tells so once, not once for every digit it
//    lacks).
//
// The reader only reads bytes and reports through a callback; the loader
// turns the reports into status lines and message boxes.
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
    // How a finding reaches the user: a status line, or a message box.
    enum class Report { StatusLine, MessageBox };
    using Reporter = std::function<void(Report kind, const QString &text)>;

    // The texts the reader reports.
    static constexpr QLatin1String EndFileNotFound{"End File record was not found"};         // status line
    static constexpr QLatin1String StartNotFound{"Expected start character \":\" not found"}; // status line
    static constexpr QLatin1String ChecksumFailed{"Intel Hex checksum verification failed"}; // status line
    static constexpr QLatin1String UnknownRecordType{
        "Intel Hex file contains an unrecognized record type"};                              // status line
    static constexpr QLatin1String DataAboveImage{
        "Intel Hex file contains data above the MCU memory (address FFFF)"};                 // status line
    static constexpr QLatin1String BadCharacter{"ERROR: Bad character in BIN file"};        // message box

    // image: where the data records go (may be null: nothing is stored).
    explicit IntelHexReader(McuImage *image = nullptr) : m_image(image) {}

    void setReporter(Reporter reporter) { m_reporter = std::move(reporter); }
    void setImage(McuImage *image) { m_image = image; }

    // Starts reading text from its first byte: read-OK set, end-of-file
    // cleared, offset and address 0.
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
    void report(Report kind, const QString &text);

    McuImage *m_image;
    Reporter m_reporter;
    QByteArray m_text;
    qsizetype m_pos = 0;
    QStringList m_reported;              // findings told since begin()
    std::bitset<McuImage::Size> m_given; // addresses the data records gave
};

namespace IntelHex {

// Reads a whole firmware text up to its end-of-file record; true when it is
// sound. Data records go into image when it is not null (the image is not
// cleared first). Each finding is appended to messages when given.
bool Verify(const QByteArray &text, McuImage *image, QStringList *messages = nullptr);

// The same for a file: false with a reason in *error (the reader's findings,
// one per line, or why the file could not be read).
bool ReadFile(const QString &path, McuImage *image, QString *error = nullptr);

} // namespace IntelHex

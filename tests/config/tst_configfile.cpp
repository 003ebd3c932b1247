// The ".ZP4Config" file: CRC, writer (byte for byte), names, and the reader
// that decides what a restore may write.
#include "config/ConfigFile.h"

#include "ConfigFileLines.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace SaveRestoreZP4Config;
using namespace SaveRestoreTest;

namespace {

// Fills all kEepromSize bytes from the low byte of i*37+11. For example, i=0 gives 0x0B and i=1
// gives 0x30. Those are the first data bytes the written-out tests expect.
QByteArray eepromPattern()
{
    QByteArray bytes(kEepromSize, '\0');
    for (int i = 0; i < kEepromSize; ++i)
        bytes[i] = char((i * 37 + 11) & 0xFF);
    return bytes;
}

ConfigFileHeader sampleHeader()
{
    ConfigFileHeader header;
    header.savedAt = QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9));
    header.utilityVersion = QStringLiteral("1.25.6.16");
    header.firmwareRevision = QStringLiteral("01.07");
    header.serialNumber = 815;
    return header;
}

// The lines of a saved file without its CRC line: header, then the 32 data
// lines of the pattern.
QList<QByteArray> sampleLines() { return fileLines(eepromPattern()); }

QByteArray savedFile()
{
    return BuildConfigFile(sampleHeader(), eepromPattern());
}

// The bank contents a list of writes puts into an EEPROM of 0xEE bytes.
QByteArray applyWrites(const QList<EepromChunk> &writes)
{
    // Starts from 0xEE in every byte, so a byte that no write reaches keeps 0xEE and stands out
    // when compared with the pattern.
    QByteArray eeprom(kEepromSize, char(0xEE));
    for (const EepromChunk &chunk : writes)
        eeprom.replace(chunk.bank * 256 + chunk.address, chunk.data.size(), chunk.data);
    return eeprom;
}

} // namespace

// Registers ConfigFault with the meta-type system, so it can be a QTest data column and be read
// with QFETCH.
Q_DECLARE_METATYPE(SaveRestoreZP4Config::ConfigFault)

class TestConfigFile : public QObject {
    Q_OBJECT
private slots:
    void crcVectors()
    {
        // CalcCrc32 starts from 0 and returns the standard CRC-32; "123456789" gives the
        // well-known check value 0xCBF43926.
        QCOMPARE(CalcCrc32(0, "abc"), 0x352441C2u);
        QCOMPARE(CalcCrc32(0, "123456789"), 0xCBF43926u);
        // FormatCrcLine writes the bitwise complement of its argument. ~0x352441C2 is 0xCADBBE3D,
        // in eight upper-case digits.
        QCOMPARE(FormatCrcLine(0x352441C2u), QByteArray("CRC32 = 0xCADBBE3D"));
        // Leading zeros are kept: the complement of ~0x1F is written as 0x0000001F, not 0x1F.
        QCOMPARE(FormatCrcLine(~0x1Fu), QByteArray("CRC32 = 0x0000001F"));
        // Line by line from 0 equals the whole text in one call.
        const QList<QByteArray> lines = sampleLines();
        quint32 running = 0;
        QByteArray joined;
        for (const QByteArray &line : lines) {
            running = CalcCrc32(running, line);
            joined += line;
        }
        // Passing the previous result back in chains the CRC. Feeding the lines one at a time from
        // 0 equals one call over the joined text, with no line ends in either.
        QCOMPARE(running, CalcCrc32(0, joined));
        QCOMPARE(running, referenceCrc32(joined));
        // Characters 128 to 255 fold as their own code, not as UTF-8 bytes.
        QCOMPARE(CalcCrc32(0, QStringLiteral("\u00e9").toUtf8()), referenceCrc32(QByteArray(1, char(0xE9))));
    }

    void isDigitTable()
    {
        // isDigit takes a one-character view and accepts a hexadecimal digit in either letter
        // case.
        for (const QStringView ch : {u"0", u"7", u"9", u"a", u"b", u"F", u"f"})
            QVERIFY2(isDigit(ch), qPrintable(ch.toString()));
        // An empty view, two characters, and letters past F (in either case) are all rejected.
        for (const QStringView ch : {u"G", u" ", u";", u"", u"12", u"g"})
            QVERIFY2(!isDigit(ch), qPrintable(ch.toString()));
    }

    void writerIsByteExact()
    {
        QString error;
        const QByteArray file = BuildConfigFile(sampleHeader(), eepromPattern(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        QByteArray expected;
        for (const QByteArray &line : sampleLines())
            expected += line + "\r\n";
        // The file is 39 lines, each ended by "\r\n": 6 header lines, 32 data lines and the CRC
        // line.
        expected += "CRC32 = 0x4340AF8B\r\n"; // computed independently of this program
        QCOMPARE(file, expected);
        // 32 data lines of 80 bytes make 2560, the CRC line makes 20, and the six header lines
        // make up the remaining 282.
        QCOMPARE(file.size(), 2862);

        const QList<QByteArray> lines = file.split('\n');
        // Splitting on '\n' after 39 line ends gives 39 pieces plus an empty one after the last.
        QCOMPARE(lines.size(), 40); // 39 lines, each ended, then nothing
        QVERIFY(lines.last().isEmpty());
        for (int i = 0; i < 39; ++i)
            QVERIFY(lines[i].endsWith('\r'));
        for (int i = 6; i < 38; ++i)
            QCOMPARE(lines[i].size(), 78 + 1);
        QCOMPARE(lines[6], QByteArray("MEM2 00 00 20 0B30557A9FC4E90E33587DA2C7EC11365B80A5CAEF14395E83A8CDF2173C6186\r"));
        // The last line is bank 03, address E0, which is offset 992. (992*37+11) & 0xFF is 0x6B,
        // its first data byte.
        QCOMPARE(lines[37], QByteArray("MEM2 03 E0 20 6B90B5DAFF24496E93B8DD02274C7196BBE0052A4F7499BEE3082D52779CC1E6\r"));
    }

    void writerHeaderValues_data()
    {
        QTest::addColumn<qint64>("serial");
        QTest::addColumn<QString>("revision");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QByteArray>("serialLine");
        QTest::addColumn<QByteArray>("revisionLine");
        QTest::addColumn<QByteArray>("firstLine");
        // The serial is padded to five digits (0 becomes 00000), and a longer number such as
        // 123456 is written whole. The revision text is copied as given, even "N/A" or "--".
        QTest::newRow("serial 0") << qint64(0) << "01.07" << QTime(9, 5, 3) << QByteArray("ZP4 Serial Number = 00000")
                                  << QByteArray("ZP4 Firmware Version = 01.07")
                                  << QByteArray("*Configuration saved on 2025-03-05 at 09:05:03");
        QTest::newRow("six digits") << qint64(123456) << "N/A" << QTime(23, 59, 59)
                                    << QByteArray("ZP4 Serial Number = 123456")
                                    << QByteArray("ZP4 Firmware Version = N/A")
                                    << QByteArray("*Configuration saved on 2025-03-05 at 23:59:59");
        QTest::newRow("unidentified") << qint64(815) << "--" << QTime(0, 0, 0)
                                      << QByteArray("ZP4 Serial Number = 00815")
                                      << QByteArray("ZP4 Firmware Version = --")
                                      << QByteArray("*Configuration saved on 2025-03-05 at 00:00:00");
    }

    void writerHeaderValues()
    {
        QFETCH(qint64, serial);
        QFETCH(QString, revision);
        QFETCH(QTime, time);
        QFETCH(QByteArray, serialLine);
        QFETCH(QByteArray, revisionLine);
        QFETCH(QByteArray, firstLine);
        ConfigFileHeader header = sampleHeader();
        header.serialNumber = serial;
        header.firmwareRevision = revision;
        header.savedAt.setTime(time);
        const QByteArray file = BuildConfigFile(header, eepromPattern());
        const QList<QByteArray> lines = file.split('\n');
        QCOMPARE(lines[0].chopped(1), firstLine);
        QCOMPARE(lines[4].chopped(1), revisionLine);
        QCOMPARE(lines[5].chopped(1), serialLine);
        // Whatever the header says, the file reads back.
        QVERIFY(VerifyConfigFile(file).ok());
    }

    void writerRefusesWhatCannotMakeASoundFile()
    {
        QString error;
        // Data that is not exactly kEepromSize bytes gives an empty file, and the error names the
        // size it got.
        QVERIFY(BuildConfigFile(sampleHeader(), eepromPattern().left(1000), &error).isEmpty());
        QVERIFY(error.contains(QStringLiteral("1000")));
        ConfigFileHeader header = sampleHeader();
        // A line break in the revision would put a forged data line into the header, so the writer
        // refuses to build the file.
        header.firmwareRevision = QStringLiteral("01.07\r\nMEM2 00 00 20");
        error.clear();
        QVERIFY(BuildConfigFile(header, eepromPattern(), &error).isEmpty());
        QVERIFY(!error.isEmpty());
        header = sampleHeader();
        header.serialNumber = -1;
        // A negative serial number also gives an empty result.
        QVERIFY(BuildConfigFile(header, eepromPattern()).isEmpty());
    }

    void names()
    {
        const QDateTime when(QDate(2025, 3, 5), QTime(14, 7, 9));
        // The name is "SN", the serial in five digits, the save time as yyyyMMddTHHmmss, then
        // ".ZP4Config".
        QCOMPARE(TimeStampedFilename(when, 815), QStringLiteral("SN00815.20250305T140709.ZP4Config"));
        QCOMPARE(TimeStampedFilename(when, 0), QStringLiteral("SN00000.20250305T140709.ZP4Config"));
        // Without a serial number, the "SN" part and its dot are left out.
        QCOMPARE(TimeStampedFilename(when, std::nullopt), QStringLiteral("20250305T140709.ZP4Config"));

        QCOMPARE(WithConfigExtension(QStringLiteral("/x/backup")), QStringLiteral("/x/backup.ZP4Config"));
        // An existing ZP4Config extension in any letter case is kept; any other extension gets
        // ".ZP4Config" added after it.
        QCOMPARE(WithConfigExtension(QStringLiteral("/x/backup.zp4config")), QStringLiteral("/x/backup.zp4config"));
        QCOMPARE(WithConfigExtension(QStringLiteral("/x/backup.txt")), QStringLiteral("/x/backup.txt.ZP4Config"));
        // The bare word with no dot before it is not an extension, so the suffix is still added.
        QCOMPARE(WithConfigExtension(QStringLiteral("ZP4Config")), QStringLiteral("ZP4Config.ZP4Config"));

        QVERIFY(IsConfigFileName(QStringLiteral("/x/SN00815.20250305T140709.ZP4Config")));
        QVERIFY(IsConfigFileName(QStringLiteral("/x/backup.zp4config")));
        QVERIFY(!IsConfigFileName(QStringLiteral("/x/backup.txt")));
        // A name that only ends in part of the extension is not a configuration file name.
        QVERIFY(!IsConfigFileName(QStringLiteral("ZP4Confi")));
    }

    void savedFileReadsBackWhole()
    {
        const ConfigFileContents contents = VerifyConfigFile(savedFile());
        QVERIFY2(contents.ok(), qPrintable(contents.reason));
        QCOMPARE(contents.serialNumbers, QList<qint64>{815});
        // The reader joins pairs of 32-byte lines into 64-byte writes. Write i is bank i/4 at
        // address (i%4)*64; for example, write 5 is bank 1, address 0x40.
        QCOMPARE(contents.writes.size(), 16);
        for (int i = 0; i < 16; ++i) {
            QCOMPARE(contents.writes[i].bank, i / 4);
            QCOMPARE(contents.writes[i].address, (i % 4) * 64);
            QCOMPARE(contents.writes[i].data.size(), 64);
        }
        QCOMPARE(applyWrites(contents.writes), eepromPattern());
    }

    // Forms the reader takes beyond what the writer makes.
    void acceptedVariants_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("expected"); // the EEPROM after the writes
        const QByteArray saved = savedFile();
        const QByteArray all = eepromPattern();

        // The saved CRC is not recomputed in the rows below, so each accepted form shows what the
        // CRC leaves out: here, the '\r' of each line end.
        QTest::newRow("line feeds only") << QByteArray(saved).replace("\r\n", "\n") << all;
        // A carriage return even inside a field ("MEM2 0\r1") is dropped before the line is read,
        // and the CRC still matches.
        QTest::newRow("carriage returns anywhere")
            << QByteArray(saved).replace("\r\n", "\r\r\n").replace("MEM2 01", "MEM2 0\r1") << all;
        // Empty lines, whether ended by "\r\n" or by '\n' alone, neither count toward the CRC nor
        // break the header.
        QTest::newRow("empty lines") << QByteArray(saved).replace("\r\n*Do", "\r\n\r\n\n*Do").replace(
            "\r\nCRC32", "\r\n\r\nCRC32") << all;
        {
            QByteArray lower = saved;
            const qsizetype at = lower.indexOf("CRC32");
            // Only the CRC line, from "CRC32" to the end, is put in lower case, hex digits
            // included.
            lower.replace(at, lower.size() - at, lower.mid(at).toLower());
            QTest::newRow("lower-case CRC line") << lower << all;
        }
        QTest::newRow("text after the CRC digits")
            << QByteArray(saved).replace(saved.size() - 2, 0, "  checked") << all;
        // A line starting with '*' after the CRC line is taken as a comment; compare the refused
        // data line after it, below.
        QTest::newRow("a comment after the CRC line") << saved + "*kept for the shop\r\n" << all;

        QList<QByteArray> lines = sampleLines();
        for (int i = 6; i < 38; ++i)
            lines[i] = lines[i].toLower();
        // Data lines in lower case get a new CRC over the changed text, so only the reader's
        // letter case rule is tested.
        QTest::newRow("lower-case data lines") << fileWithCrc(lines) << all;

        lines = sampleLines();
        // Reversing the data lines shows that the order of addresses in the file doesn't matter.
        std::reverse(lines.begin() + 6, lines.end());
        QTest::newRow("data lines in another order") << fileWithCrc(lines) << all;

        // A file may name whole banks only: the others stay as they are.
        lines = sampleLines().mid(0, 6) + sampleLines().mid(6 + 16, 8);
        QByteArray onlyBank2(kEepromSize, char(0xEE));
        onlyBank2.replace(512, 256, all.mid(512, 256));
        QTest::newRow("bank 2 alone") << fileWithCrc(lines) << onlyBank2;

        lines = sampleLines();
        lines.removeAt(5);
        QTest::newRow("no serial-number line") << fileWithCrc(lines) << all;
    }

    void acceptedVariants()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, expected);
        const ConfigFileContents contents = VerifyConfigFile(file);
        QVERIFY2(contents.ok(), qPrintable(contents.reason));
        // A file that is accepted carries no messages for the user.
        QVERIFY(contents.messages.isEmpty());
        QCOMPARE(applyWrites(contents.writes), expected);
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<ConfigFault>("fault");
        QTest::addColumn<int>("line");
        QTest::addColumn<QStringList>("messages"); // whole texts, or "~" + a part of the text

        const QByteArray saved = savedFile();
        const QString damaged = QStringLiteral("~The configuration file is damaged.\n\n");
        const QStringList incompleteLine = {QStringLiteral(
            "The configuration file is incomplete.\nCannot restore ZP4 from an incomplete \nconfiguration file.")};
        const QStringList noCrcLine = {QStringLiteral(
            "The configuration file is incomplete.\n\nCannot restore ZP4 from an incomplete configuration file.")};
        const QString modifiedLine = QStringLiteral("The configuration file has been modified since it\nwas written. "
                                                    "Cannot restore ZP4 from a modified \nconfiguration file.");

        // Damage the CRC catches: the boxes stored files have always shown.
        {
            QByteArray changed = saved;
            // Offset 20 is the seventh hex digit of the data on bank 01, address 40. Changing it
            // to another digit keeps the line well formed, so only the CRC can catch it.
            const qsizetype at = changed.indexOf("MEM2 01 40 20 ") + 20;
            changed[at] = changed[at] == '7' ? '8' : '7';
            QTest::newRow("a changed digit")
                << changed << ConfigFault::CrcMismatch << 39
                << QStringList{QStringLiteral("~CRC compare failure, expected 0x4340AF8B, computed 0x"), modifiedLine};
        }
        // The stored value is shown in the box without leading zeros (0x1F), while the computed
        // one is the file's real CRC.
        QTest::newRow("a CRC with leading zeros, short in the box")
            << QByteArray(saved).replace("4340AF8B", "0000001F") << ConfigFault::CrcMismatch << 39
            << QStringList{QStringLiteral("CRC compare failure, expected 0x1F, computed 0x4340AF8B"), modifiedLine};
        QTest::newRow("no CRC line") << saved.left(saved.indexOf("CRC32")) << ConfigFault::NoCrcLine << 0
                                     << noCrcLine;
        // Byte 1500 falls inside a data line, so everything from there on, the CRC line included,
        // is missing.
        QTest::newRow("cut inside a data line") << saved.left(1500) << ConfigFault::NoCrcLine << 0 << noCrcLine;
        QTest::newRow("empty file") << QByteArray() << ConfigFault::NoCrcLine << 0 << noCrcLine;
        // The CRC line only counts when it ends with a line end; without one it is as good as
        // missing.
        QTest::newRow("CRC line without its line end") << saved.chopped(2) << ConfigFault::NoCrcLine << 0
                                                       << noCrcLine;
        // With '\r' alone, no line is ever ended, so no CRC line is found.
        QTest::newRow("carriage returns only") << QByteArray(saved).replace("\r\n", "\r") << ConfigFault::NoCrcLine
                                               << 0 << noCrcLine;
        // Six bytes removed are the last four digits and "\r\n"; a line end is put back, so the
        // line is there but too short.
        QTest::newRow("CRC line cut short") << saved.left(saved.size() - 6) + "\r\n"
                                            << ConfigFault::CrcLineMalformed << 39 << incompleteLine;
        QTest::newRow("CRC line without \"= 0x\"") << QByteArray(saved).replace("CRC32 = 0x", "CRC32 = 1x")
                                                   << ConfigFault::CrcLineMalformed << 39 << incompleteLine;
        QTest::newRow("CRC digit not hexadecimal") << QByteArray(saved).replace("4340AF8B", "4340AF8G")
                                                   << ConfigFault::CrcLineMalformed << 39 << incompleteLine;
        QTest::newRow("a data line after the CRC line")
            << saved + sampleLines()[6] + "\r\n" << ConfigFault::DataAfterCrcLine << 40
            << QStringList{QStringLiteral("The configuration file has been modified since it was written.\n\n"
                                          "Cannot restore ZP4 from a modified configuration file.")};

        // Files whose CRC matches but whose data lines are not what the
        // writer makes: the lines of the saved file, one of them altered,
        // with a CRC line recomputed over them.
        auto altered = [](int index, const QByteArray &line) {
            QList<QByteArray> lines = sampleLines();
            lines[index] = line;
            return fileWithCrc(lines);
        };
        const QByteArray line12 = sampleLines()[11]; // bank 00, address A0
        // chopped(2) removes one byte, two hex digits, leaving 31 bytes.
        QTest::newRow("short data line") << altered(11, line12.chopped(2)) << ConfigFault::BadDataLine << 12
                                         << QStringList{damaged + "Line 12: the data is not 32 bytes"};
        QTest::newRow("long data line") << altered(11, line12 + "00") << ConfigFault::BadDataLine << 12
                                        << QStringList{damaged + "Line 12: the data is not 32 bytes"};
        // In "MEM2 00 A0 20 " the bank is at 5, the address at 8, separators at 7, 10 and 13, the
        // count at 11 and the data from 14. An extra space at 5 moves every field.
        QTest::newRow("shifted fields") << altered(11, QByteArray(line12).insert(5, ' ')) << ConfigFault::BadDataLine
                                        << 12 << QStringList{damaged + "Line 12: the bank, address and count"};
        QTest::newRow("other separator") << altered(11, QByteArray(line12).replace(10, 1, "-"))
                                         << ConfigFault::BadDataLine << 12
                                         << QStringList{damaged + "Line 12: the bank, address and count"};
        QTest::newRow("header only") << altered(11, "MEM2 00 A0 20") << ConfigFault::BadDataLine << 12
                                     << QStringList{damaged + "Line 12: the bank, address and count"};
        QTest::newRow("data not hexadecimal") << altered(11, QByteArray(line12).replace(40, 1, "x"))
                                              << ConfigFault::BadDataLine << 12
                                              << QStringList{damaged + "Line 12: the data is not 32 bytes"};
        // The count becomes 0x10 and the line is cut to 16 data bytes, so the count and the length
        // agree; the line is refused for its count alone.
        QTest::newRow("count 10") << altered(11, QByteArray(line12).replace(11, 2, "10").left(14 + 32))
                                  << ConfigFault::BadDataLine << 12
                                  << QStringList{damaged + "Line 12: the count is 10 (hexadecimal) instead of 20"};
        QTest::newRow("bank 04") << altered(11, QByteArray(line12).replace(5, 2, "04")) << ConfigFault::BadDataLine
                                 << 12 << QStringList{damaged + "Line 12: bank 04 is outside banks 00 to 03"};
        // Addresses must be multiples of 0x20 within the bank. E8 and A1 are not.
        QTest::newRow("address past the bank") << altered(11, QByteArray(line12).replace(8, 2, "E8"))
                                               << ConfigFault::BadDataLine << 12
                                               << QStringList{damaged + "Line 12: address E8 is not the start"};
        QTest::newRow("shifted address") << altered(11, QByteArray(line12).replace(8, 2, "A1"))
                                         << ConfigFault::BadDataLine << 12
                                         << QStringList{damaged + "Line 12: address A1 is not the start"};
        QTest::newRow("duplicate address") << altered(11, QByteArray(line12).replace(8, 2, "80"))
                                           << ConfigFault::BadDataLine << 12
                                           << QStringList{damaged
                                                          + "Line 12: bank 00 address 80 is already given on line 11"};
        QTest::newRow("old-form data line") << altered(11, QByteArray(line12).replace(0, 5, "MEM  "))
                                            << ConfigFault::BadDataLine << 12
                                            << QStringList{damaged + "Line 12 is an old-form \"MEM \" data line"};
        {
            QList<QByteArray> lines = sampleLines();
            lines.removeAt(11);
            // Without the A0 line, bank 00 lacks 32 bytes. Nothing is written; the bank is not
            // partly restored.
            QTest::newRow("missing address") << fileWithCrc(lines) << ConfigFault::BankIncomplete << 0
                                             << QStringList{damaged + "Bank 00 has no data for address A0."};
        }
        // The header alone with a valid CRC reads cleanly, but gives nothing to restore.
        QTest::newRow("no data lines") << fileWithCrc(sampleLines().mid(0, 6)) << ConfigFault::NoData << 0
                                       << QStringList{damaged + "The file holds no EEPROM data."};
    }

    void refusedFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, messages);
        QFETCH(ConfigFault, fault);
        QFETCH(int, line);
        const ConfigFileContents contents = VerifyConfigFile(file);
        QVERIFY(!contents.ok());
        QCOMPARE(contents.fault, fault);
        QCOMPARE(contents.line, line);
        QVERIFY(!contents.reason.isEmpty());
        // Any refusal must drop every write that was gathered before the fault was found.
        QVERIFY2(contents.writes.isEmpty(), "a refused file must give nothing to write");
        QCOMPARE(contents.messages.size(), messages.size());
        for (int i = 0; i < messages.size(); ++i) {
            // A leading '~' marks an expected message that only needs to appear within the real
            // one; other expected messages must match exactly.
            if (messages[i].startsWith(QLatin1Char('~')))
                QVERIFY2(contents.messages[i].contains(messages[i].mid(1)), qPrintable(contents.messages[i]));
            else
                QCOMPARE(contents.messages[i], messages[i]);
        }
    }

    // Nothing carries over from one file to the next: a file without a CRC
    // line read right after a sound one is still refused, and a sound file
    // read after a refused one still reads whole.
    void eachReadStartsClean()
    {
        const QByteArray saved = savedFile();
        const QByteArray headerOnly = saved.left(saved.indexOf("MEM2"));
        QVERIFY(VerifyConfigFile(saved).ok());
        // A header-only file read right after a sound one must not inherit the sound file's CRC or
        // data.
        QCOMPARE(VerifyConfigFile(headerOnly).fault, ConfigFault::NoCrcLine);
        QCOMPARE(VerifyConfigFile(saved.left(saved.indexOf("CRC32"))).fault, ConfigFault::NoCrcLine);
        const ConfigFileContents again = VerifyConfigFile(saved);
        QVERIFY(again.ok());
        QCOMPARE(applyWrites(again.writes), eepromPattern());
    }

    void serialNumbers_data()
    {
        QTest::addColumn<QByteArray>("serialLine");
        QTest::addColumn<QList<qint64>>("read");
        QTest::addColumn<bool>("matches815");
        QTest::newRow("same radio") << QByteArray("ZP4 Serial Number = 00815") << QList<qint64>{815} << true;
        QTest::newRow("other radio") << QByteArray("ZP4 Serial Number = 00816") << QList<qint64>{816} << false;
        QTest::newRow("any letter case") << QByteArray("zp4 serial number = 00815") << QList<qint64>{815} << true;
        // A value that isn't a number is read as serial 0, which doesn't match 815, but the file
        // is still accepted.
        QTest::newRow("not a number") << QByteArray("ZP4 Serial Number = abc") << QList<qint64>{0} << false;
        QTest::newRow("no value") << QByteArray("ZP4 Serial Number") << QList<qint64>{0} << false;
        // Only the leading number is read; the text after it is ignored.
        QTest::newRow("text after it") << QByteArray("ZP4 Serial Number = 815 (shop)") << QList<qint64>{815}
                                       << true;
        // With no serial line, the list is empty and SerialNumberMatches returns true for any
        // radio.
        QTest::newRow("no serial line") << QByteArray("*no serial") << QList<qint64>{} << true;
    }

    void serialNumbers()
    {
        QFETCH(QByteArray, serialLine);
        QFETCH(QList<qint64>, read);
        QFETCH(bool, matches815);
        QList<QByteArray> lines = sampleLines();
        lines[5] = serialLine;
        const ConfigFileContents contents = VerifyConfigFile(fileWithCrc(lines));
        QVERIFY2(contents.ok(), qPrintable(contents.reason));
        QCOMPARE(contents.serialNumbers, read);
        QCOMPARE(contents.SerialNumberMatches(815), matches815);
    }

    void readsFilesFromDisk()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString good = dir.filePath(QStringLiteral("SN00815.20250305T140709.ZP4Config"));
        {
            QFile file(good);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(savedFile());
        }
        const ConfigFileContents contents = ReadConfigFile(good);
        QVERIFY2(contents.ok(), qPrintable(contents.reason));
        QCOMPARE(applyWrites(contents.writes), eepromPattern());

        const ConfigFileContents missing = ReadConfigFile(dir.filePath(QStringLiteral("gone.ZP4Config")));
        // A file that can't be opened is refused as Unreadable, and the user is given a message.
        QCOMPARE(missing.fault, ConfigFault::Unreadable);
        QVERIFY(!missing.messages.isEmpty());

        const QString huge = dir.filePath(QStringLiteral("huge.ZP4Config"));
        {
            QFile file(huge);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // floor(kMaxConfigFileSize / size) + 1 copies always add up to more than the limit, so
            // the file is refused as too large.
            file.write(savedFile().repeated(int(kMaxConfigFileSize / savedFile().size()) + 1));
        }
        const ConfigFileContents tooLarge = ReadConfigFile(huge);
        QCOMPARE(tooLarge.fault, ConfigFault::Unreadable);
        QVERIFY(tooLarge.writes.isEmpty());
    }

    void restoreTexts()
    {
        // The texts the restore shows are compared word for word, line breaks included.
        QCOMPARE(NotAConfigFileText(), QStringLiteral("This is not a valid ZP4Config file!\nRestore canceled."));
        QVERIFY(SerialMismatchText().startsWith(
            QStringLiteral("The Serial Number within the restore file does not match the Serial Number of your ZP4.\n\n")));
        QVERIFY(SerialMismatchText().endsWith(QStringLiteral("done only at the factory.\n\n")));
        QCOMPARE(SerialMismatchExplanation(), QStringLiteral("Press No to abandon restore\nPress Yes to continue anyway."));
    }
};

// Builds the application object QTest needs, then runs every private slot in order.
QTEST_MAIN(TestConfigFile)
#include "tst_configfile.moc"

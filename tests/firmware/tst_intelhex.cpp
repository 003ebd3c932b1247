// The Intel HEX reader, the MCU image and the boot-loader blocks: pure code,
// no window and no port.
#include "firmware/IntelHex.h"
#include "firmware/McuImage.h"
#include "support/HexText.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The fault for a text that ends without an end-of-file record, whether it is empty or stops just
// after a complete record; a text that stops partway through a record gives kCut instead.
const QString kEnd = IntelHexReader::EndFileNotFound;
const QString kCut = QStringLiteral("Intel Hex file ends in the middle of a record");
// The fault names the first byte of the checksum word the file lacks, so a file with only the low
// byte at 0x0801 still gets this one.
const QString kNoWord =
    QStringLiteral("Intel Hex file has no data at address 0x0800, where the MCU image checksum word belongs");
const QString kNoLowByte =
    QStringLiteral("Intel Hex file has no data at address 0x0801, where the MCU image checksum word belongs");
const QString kTooLarge = QStringLiteral("Intel Hex file is too large to be MCU firmware (over 16 MB)");
const QString kStart = IntelHexReader::StartNotFound;
const QString kSum = IntelHexReader::ChecksumFailed;
const QString kType = IntelHexReader::UnknownRecordType;
const QString kAbove = IntelHexReader::DataAboveImage;
const QString kBad = IntelHexReader::BadCharacter;

// A data record of 16 bytes 0x00..0x0F at 0x0800: the checksum word and
// more, the least a firmware file holds.
const QByteArray kData = ":10080000000102030405060708090A0B0C0D0E0F70";

// Every byte starts at 0xFF, so a test can tell a byte no record wrote, as at 0x0000 in
// dataLandsAtOffset, from data.
McuImage Blank()
{
    McuImage image;
    image.fill(0xFF);
    return image;
}

// The firmware rule over a text, with a reader that stores into image; the
// faults it tells go to told.
bool Check(const QByteArray &text, McuImage *image, QStringList *told = nullptr)
{
    // The reader stores into image. Without told no reporter is set, and the caller learns only
    // the result of CheckFirmware.
    IntelHexReader reader(image);
    if (told)
        reader.setReporter([told](const QString &line) { told->append(line); });
    return IntelHex::CheckFirmware(reader, text);
}

} // namespace

// Each name ending in _data adds rows with QTest::newRow, and the test of the same name reads them
// with QFETCH, running once per row.
class TestIntelHex : public QObject {
    Q_OBJECT
private slots:
    void verify_data();
    void verify();
    void firstFaultOnly_data();
    void firstFaultOnly();
    void dataRecordsGiveTheirAddresses();
    void dataLandsAtOffset_data();
    void dataLandsAtOffset();
    void recordLengthDoesNotMatter();
    void recordOrderDoesNotMatter();
    void downloadPassStoresNothing();
    void readNextStopsAtEachDataRecord();
    void checkFile();
    void firmwareRule_data();
    void firmwareRule();
    void loaderAndDownloadShareTheRule();
    void blockChecksum_data();
    void blockChecksum();
    void planCoversTheImageInOrder();
    void planWithZeroChecksumWord();
    void planKeepsANonZeroWord();
    void planRefusesAZeroSum();
};

void TestIntelHex::verify_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("messages");

    // The end record: count 0, address 0, type 01. Its bytes sum to 0x01, and the checksum 0xFF
    // brings the total to 0x100.
    const QByteArray eof = ":00000001FF";
    QTest::newRow("only end of file") << eof << false << QStringList{kNoWord};
    QTest::newRow("empty file") << QByteArray() << false << QStringList{kEnd};
    // kData checks out: 0x10 + 0x08 + 0x00 + 0x00 plus the data 0+1+…+15 = 0x78 gives 0x90, and
    // the checksum 0x70 makes the sum 0x100.
    QTest::newRow("data then end") << kData + "\r\n" + eof + "\r\n" << true << QStringList();
    QTest::newRow("lower-case digits") << kData.toLower() + "\n" + eof << true << QStringList();
    // Line ends between a record's digits are passed over, but a blank there gives kBad (see
    // firstFaultOnly).
    QTest::newRow("line breaks inside a record")
        << ":1008000000010203\r\n0405060708090A0B0C0D0E\n0F70\r\n" + eof << true << QStringList();
    // The same record with 0x71 sums to 0x101, not a multiple of 0x100, so the reader reports a
    // checksum fault.
    QTest::newRow("checksum off by one") << QByteArray(":10080000000102030405060708090A0B0C0D0E0F71\r\n") + eof
                                         << false << QStringList{kSum};
    // Record types above 5 are refused, even before any data.
    QTest::newRow("record type 6") << QByteArray(":00000006FA\r\n") + kData + "\r\n" + eof << false
                                   << QStringList{kType};
    // Types 3 and 5 carry a start address. They are read and passed over, and the file still
    // passes.
    QTest::newRow("types 3 and 5 skipped")
        << QByteArray(":0400000300001000E9\r\n:0400000500001000E7\r\n") + kData + "\r\n" + eof << true
        << QStringList();
    // The blank sits where the next record's colon must be, which gives the start fault rather
    // than a bad character.
    QTest::newRow("blank between records") << kData + "\r\n " + eof << false << QStringList{kStart};
    // A file cut off after a data record is not complete, line end or not.
    QTest::newRow("cut off, no line end") << kData << false << QStringList{kEnd};
    QTest::newRow("cut off, line end") << kData + "\r\n" << false << QStringList{kEnd};
    // Reading stops at the end record, so the junk after it is never checked.
    QTest::newRow("text after the end is not read")
        << kData + "\r\n" + eof + "\r\nnot hex at all\x01" << true << QStringList();
    // The type-4 record sets the upper address word to 1, so kData would land at 0x10800, above
    // the image.
    QTest::newRow("data above FFFF")
        << QByteArray(":020000040001F9\r\n") + kData + "\r\n" + eof << false << QStringList{kAbove};
    // Sixteen bytes from 0xFFF8 run to 0x10007, so the record is refused even though it starts
    // inside the image.
    QTest::newRow("record crossing FFFF")
        << kData + "\r\n" + HexText::Record(0, 0xFFF8, QByteArray(16, 'x')).trimmed() + "\r\n" + eof << false
        << QStringList{kAbove};
}

void TestIntelHex::verify()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(QStringList, messages);
    QStringList got;
    McuImage image = Blank();
    // The returned result and the reported lines must both match the row.
    QCOMPARE(Check(text, &image, &got), ok);
    QCOMPARE(got, messages);
}

// A file is reported by its first fault only, however many of a record's
// digits are still to come: a file cut off inside a record says so (its
// missing digits are no bad characters).
void TestIntelHex::firstFaultOnly_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("messages");
    const QByteArray eof = ":00000001FF\r\n";
    // A blank is a bad character inside a record, though line ends are allowed there, and the
    // digits after it are not checked for further faults.
    QTest::newRow("blank inside a record")
        << QByteArray(":10080000000102030405 060708090A0B0C0D0E0F70\r\n") + eof << QStringList{kBad};
    QTest::newRow("two blanks inside a record")
        << QByteArray(":10080000000102 030405 060708090A0B0C0D0E0F70\r\n") + eof << QStringList{kBad};
    // An interrupted download: the file stops in the middle of a record, 32
    // digits short.
    QTest::newRow("cut off inside a record") << QByteArray(":100800000001020304050607") << QStringList{kCut};
    // Only the first 20 characters of the later record are kept, so the file stops partway through
    // it.
    QTest::newRow("cut off inside a later record")
        << kData + "\r\n" + HexText::Record(0, 0x0110, QByteArray(16, 'x')).left(20) << QStringList{kCut};
    QTest::newRow("cut off after the colon") << kData + "\r\n:" << QStringList{kCut};
    QTest::newRow("cut off before the checksum")
        << QByteArray(":10080000000102030405060708090A0B0C0D0E0F") << QStringList{kCut};
    // 'G' is met before the text runs out, so the bad character is reported and the cut-off is
    // not.
    QTest::newRow("bad character, then cut off") << QByteArray(":1001000G0001") << QStringList{kBad};
}

void TestIntelHex::firstFaultOnly()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, messages);
    QStringList got;
    McuImage image = Blank();
    QVERIFY(!Check(text, &image, &got));
    QCOMPARE(got, messages);
}

// Which addresses a file gives, whether or not its data are stored: the
// loader refuses an image whose checksum word the file does not give.
void TestIntelHex::dataRecordsGiveTheirAddresses()
{
    // Both values of m_loading are tried, since which addresses were given must not depend on it.
    for (const bool loading : {false, true}) {
        McuImage image = Blank();
        IntelHexReader reader(&image);
        reader.m_loading = loading;
        // One byte at 0x0800, a linear base of 0, sixteen bytes at 0x0100, and a type-5 record
        // whose value is 0x00000801: the last must not count as giving 0x0801.
        reader.begin(HexText::Record(0, 0x0800, "\x12") + ":020000040000FA\r\n"
                     + HexText::Record(0, 0x0100, QByteArray(16, 'x'))
                     + HexText::Record(5, 0x0000, QByteArray::fromHex("00000801")) + HexText::EndOfFile());
        // ReadNext returns at each data record, so it is called until the end record is reached or
        // the reader fails.
        while (reader.ReadNext() && !reader.m_fIsEndOfFile) {
        }
        QVERIFY(reader.m_fIsEndOfFile);
        QVERIFY(reader.gave(0x0800));
        QVERIFY(!reader.gave(0x0801));
        QVERIFY(reader.gave(0x0100) && reader.gave(0x010F));
        QVERIFY(!reader.gave(0x00FF) && !reader.gave(0x0110));
        QVERIFY(!reader.gave(0x0000)); // the start address record gives no data
        // begin clears the given addresses, so a new text starts with none.
        reader.begin(HexText::EndOfFile());
        QVERIFY(!reader.gave(0x0800)); // a new file starts with nothing given
    }
}

void TestIntelHex::dataLandsAtOffset_data()
{
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<bool>("ok");
    QTest::newRow("linear 0") << QByteArray(":020000040000FA\r\n") << true;
    // A segment base is multiplied by 16, so 0x1000 puts kData at 0x10800, and the check refuses
    // it the same way as linear base 1.
    QTest::newRow("segment 0x1000 (0x10000)") << QByteArray(":020000021000EC\r\n") << false;
    QTest::newRow("linear 1 (0x10000)") << QByteArray(":020000040001F9\r\n") << false;
}

void TestIntelHex::dataLandsAtOffset()
{
    QFETCH(QByteArray, prefix);
    QFETCH(bool, ok);
    McuImage image = Blank();
    // Only a base of 0 keeps kData inside the image, at 0x0800 to 0x080F.
    QCOMPARE(Check(prefix + kData + "\r\n:00000001FF\r\n", &image), ok);
    if (ok) {
        for (int i = 0; i < 16; ++i)
            QCOMPARE(image.at(0x0800 + quint32(i)), quint8(i));
    }
    // Nothing is written outside the image, and nothing wraps to its start.
    QCOMPARE(image.at(0x0000), quint8(0xFF));
    QCOMPARE(image.at(0x0001), quint8(0xFF));
}

void TestIntelHex::recordLengthDoesNotMatter()
{
    const McuImage firmware = HexText::FirmwareImage(3);
    McuImage from16 = Blank(), from32 = Blank(), from7 = Blank();
    // The same image is written with 16, 32 and 7 bytes per record, and each must read back to it
    // byte for byte.
    QVERIFY(Check(HexText::FromImage(firmware, 0, McuImage::Size, 16), &from16));
    QVERIFY(Check(HexText::FromImage(firmware, 0, McuImage::Size, 32), &from32));
    QVERIFY(Check(HexText::FromImage(firmware, 0, McuImage::Size, 7), &from7));
    QVERIFY(from16 == firmware);
    QVERIFY(from32 == firmware);
    QVERIFY(from7 == firmware);
}

void TestIntelHex::recordOrderDoesNotMatter()
{
    const McuImage firmware = HexText::FirmwareImage(4);
    McuImage image = Blank();
    // The text built with both extra flags set must still read to the same image.
    QVERIFY(Check(HexText::FromImage(firmware, 0, McuImage::Size, 16, true, true), &image));
    QVERIFY(image == firmware);
}

void TestIntelHex::downloadPassStoresNothing()
{
    McuImage image = Blank();
    IntelHexReader reader(&image);
    // With m_loading set, the reader walks the records without writing them into the image.
    reader.m_loading = true;
    reader.begin(kData + "\r\n:00000001FF\r\n");
    // The first call stops at the data record, and the second reaches the end record.
    QVERIFY(reader.ReadNext());
    QVERIFY(reader.ReadNext());
    QVERIFY(reader.m_fIsEndOfFile);
    QVERIFY(image == Blank());
}

void TestIntelHex::readNextStopsAtEachDataRecord()
{
    // A reader built without an image still reports each data record's address, length and bytes.
    IntelHexReader reader;
    reader.begin(":020000040000FA\r\n" + HexText::Record(0, 0x0840, "ab") + HexText::Record(0, 0x0800, "cd")
                 + ":00000001FF\r\n");
    // The type-4 record is read through without a stop, so the first stop is the record at 0x0840,
    // even though it lies above the next one.
    QVERIFY(reader.ReadNext());
    QCOMPARE(reader.m_dwAddress, quint32(0x0840));
    QCOMPARE(reader.m_bcb, quint8(2));
    QCOMPARE(reader.m_abData[0], quint8('a'));
    QVERIFY(reader.ReadNext());
    QCOMPARE(reader.m_dwAddress, quint32(0x0800));
    QVERIFY(!reader.m_fIsEndOfFile);
    QVERIFY(reader.ReadNext());
    QVERIFY(reader.m_fIsEndOfFile);
    // Only data records are counted; the address and end records are not.
    QCOMPARE(reader.m_dataRecords, 2);
}

// The rule over a file: with the loader's reader (its image filled), and
// with a reader of its own for the downloads (the fault in words).
void TestIntelHex::checkFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;
    // A path that cannot be read fails with a fixed message rather than any of the parser's
    // faults.
    QVERIFY(!IntelHex::CheckFirmwareFile(dir.filePath("none.hex"), &error));
    QCOMPARE(error, QStringLiteral("Intel Hex file cannot be read"));

    QFile bad(dir.filePath("bad.hex"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write(kData + "\r\n");
    bad.close();
    QVERIFY(!IntelHex::CheckFirmwareFile(bad.fileName(), &error));
    // Through a file, a data record without an end record gives the same fault as text does.
    QCOMPARE(error, kEnd);

    const McuImage firmware = HexText::FirmwareImage(5);
    QFile good(dir.filePath("good.hex"));
    QVERIFY(good.open(QIODevice::WriteOnly));
    good.write(HexText::FromImage(firmware));
    good.close();
    error.clear();
    QVERIFY(IntelHex::CheckFirmwareFile(good.fileName(), &error));
    QVERIFY(error.isEmpty());
    McuImage image = Blank();
    IntelHexReader reader(&image);
    // The overload that takes a reader applies the same rule and leaves the file's data in that
    // reader's image.
    QVERIFY(IntelHex::CheckFirmwareFile(reader, good.fileName()));
    QVERIFY(image == firmware);
}

// The one rule for a firmware file, as both downloads keep a file from the
// server by it: sound Intel HEX up to its end record, at most 16 MB, and the
// image checksum word at 0x0800 given by the file.
void TestIntelHex::firmwareRule_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("fault"); // empty: kept
    const McuImage firmware = HexText::FirmwareImage(8);
    const QByteArray whole = HexText::FromImage(firmware);
    QTest::newRow("whole image") << whole << QString();
    QTest::newRow("only the checksum word")
        << HexText::Record(0, 0x0800, QByteArray::fromHex("1234")) + HexText::EndOfFile() << QString();
    // The text starts at 0x0802, so neither byte of the word is given.
    QTest::newRow("no data at 0x0800") << HexText::FromImage(firmware, 0x0802) << kNoWord;
    // The fault names the address the file lacks.
    QTest::newRow("only its high byte")
        << HexText::Record(0, 0x0800, QByteArray::fromHex("12")) + HexText::FromImage(firmware, 0x0802)
        << kNoLowByte;
    QTest::newRow("only its low byte")
        << HexText::Record(0, 0x0801, QByteArray::fromHex("34")) + HexText::FromImage(firmware, 0x0802)
        << kNoWord;
    QTest::newRow("data below and above only")
        << HexText::FromImage(firmware, 0x0000, 0x0800) + HexText::FromImage(firmware, 0x0840)
        << kNoWord;
    QTest::newRow("no data at all") << HexText::EndOfFile() << kNoWord;
    // The text is cut 30 characters into the first record that starts at offset 5000 or later.
    QTest::newRow("cut inside a record") << whole.left(whole.indexOf(":", 5000) + 30) << kCut;
    // Newlines after the end record are never read, so only the size decides: 16 × 1024 × 1024 =
    // 16777216 bytes pass.
    QTest::newRow("exactly 16 MB")
        << whole + QByteArray(16 * 1024 * 1024 - whole.size(), '\n') << QString();
    QTest::newRow("16 MB and one byte") << whole + QByteArray(16 * 1024 * 1024 - whole.size() + 1, '\n') << kTooLarge;
}

void TestIntelHex::firmwareRule()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, fault);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath("zp4fw0109.hex"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    QString error;
    // The result must be true exactly when no fault is expected, and on success error must stay
    // empty.
    QCOMPARE(IntelHex::CheckFirmwareFile(file.fileName(), &error), fault.isEmpty());
    QCOMPARE(error, fault);
}

// The loader reads with its own reader (its image, its report lines): the
// same rule decides, with the same fault.
void TestIntelHex::loaderAndDownloadShareTheRule()
{
    const McuImage firmware = HexText::FirmwareImage(9);
    McuImage image = Blank();
    IntelHexReader reader(&image);
    QStringList told;
    reader.setReporter([&told](const QString &text) { told << text; });
    // The image starts at 0x1000, so the word at 0x0800 is missing and the reporter hears kNoWord.
    QVERIFY(!IntelHex::CheckFirmware(reader, HexText::FromImage(firmware, 0x1000)));
    QCOMPARE(told, QStringList{kNoWord});
    told.clear();
    // The same reader, used again on a whole file, passes, reports nothing and fills the image.
    QVERIFY(IntelHex::CheckFirmware(reader, HexText::FromImage(firmware)));
    QVERIFY(told.isEmpty());
    QVERIFY(image == firmware);
}

void TestIntelHex::blockChecksum_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("checksum");
    QTest::newRow("67 zeros") << QByteArray(67, '\0') << 0x00;
    // 67 × 0xFF = 0x42BD, whose low byte is 0xBD; 0x100 − 0xBD = 0x43, so the checksum is the
    // two's complement of the byte sum.
    QTest::newRow("67 x FF") << QByteArray(67, '\xFF') << 0x43;
    QByteArray sum34(67, '\0');
    sum34[10] = '\x30';
    sum34[66] = '\x04';
    // 0x30 + 0x04 = 0x34, and 0x100 − 0x34 = 0xCC.
    QTest::newRow("sum 0x34") << sum34 << 0xCC;
    // With a count of 0 nothing is added, and the result is 0.
    QTest::newRow("count 0") << QByteArray() << 0x00;
}

void TestIntelHex::blockChecksum()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, checksum);
    QCOMPARE(int(BootBlock::ComputeBlockChecksum(reinterpret_cast<const quint8 *>(bytes.constData()),
                                                 quint8(bytes.size()))),
             checksum);
}

void TestIntelHex::planCoversTheImageInOrder()
{
    const McuImage firmware = HexText::FirmwareImage(6);
    const BootBlock::Plan plan = BootBlock::MakePlan(firmware);
    // Blocks of 64 bytes from 0x0800 up to 0x10000: 0xF800 / 64 = 992.
    QCOMPARE(int(plan.blocks.size()), 992);
    quint32 expected = 0x0800;
    for (const BootBlock::Block &block : plan.blocks) {
        QCOMPARE(BootBlock::AddressOf(block), expected);
        // Each block, data, address and checksum together, must sum to zero modulo 256.
        QVERIFY(BootBlock::SumsToZero(block));
        for (int i = 0; i < 64; ++i)
            QCOMPARE(block[size_t(i)], firmware.at(expected + quint32(i)));
        expected += 64;
    }
    QCOMPARE(BootBlock::AddressOf(plan.blocks.back()), quint32(0xFFC0));
    QVERIFY(!plan.checksumZero);
    QCOMPARE(plan.wordSum, quint16(0)); // the test image balances itself
    // The end block's address sits in bytes 64 to 66, low byte first: 0x00, 0x08, 0x02.
    QCOMPARE(BootBlock::AddressOf(plan.endBlock), quint32(0x020800));
    QVERIFY(BootBlock::SumsToZero(plan.endBlock));
    // The end block starts with the image's checksum word as it stands in the image.
    QCOMPARE(plan.endBlock[0], firmware.at(0x0800));
    QCOMPARE(plan.endBlock[1], firmware.at(0x0801));
}

void TestIntelHex::planWithZeroChecksumWord()
{
    McuImage image = Blank();
    image.set(0x0800, 0);
    image.set(0x0801, 0);
    const BootBlock::Plan plan = BootBlock::MakePlan(image);
    QCOMPARE(plan.checksumWord, quint16(0));
    QCOMPARE(plan.wordSum, quint16(0x8401));
    // A zero checksum word is not sent as zero in the first block; the block stays balanced by its
    // own checksum byte.
    QCOMPARE(plan.blocks.front()[0], quint8(0xDE));
    QCOMPARE(plan.blocks.front()[1], quint8(0xAD));
    QVERIFY(BootBlock::SumsToZero(plan.blocks.front()));
    // The end block carries the word that balances the others: 0x10000 − 0x8401 = 0x7BFF, high
    // byte first.
    QCOMPARE(plan.endBlock[0], quint8(0x7B));
    QCOMPARE(plan.endBlock[1], quint8(0xFF));
    QCOMPARE(plan.endBlock[64], quint8(0x00));
    QCOMPARE(plan.endBlock[65], quint8(0x08));
    QCOMPARE(plan.endBlock[66], quint8(0x02));
    QVERIFY(BootBlock::SumsToZero(plan.endBlock));
    // What the boot loader checks: the end word in place, all words sum to 0.
    image.set(0x0800, plan.endBlock[0]);
    image.set(0x0801, plan.endBlock[1]);
    QCOMPARE(BootBlock::ImageWordSum(image), quint16(0));
}

void TestIntelHex::planKeepsANonZeroWord()
{
    McuImage image = Blank();
    image.set(0x0800, 0x12);
    image.set(0x0801, 0x34);
    const BootBlock::Plan plan = BootBlock::MakePlan(image);
    QCOMPARE(plan.checksumWord, quint16(0x1234));
    QCOMPARE(plan.blocks.front()[0], quint8(0x12));
    // The first 66 bytes, the data and the two lower address bytes, match the first block. Only
    // the top address byte differs, 0 in the first block and 2 in the end block.
    for (int i = 0; i < 66; ++i)
        QCOMPARE(plan.endBlock[size_t(i)], plan.blocks.front()[size_t(i)]);
    QCOMPARE(plan.endBlock[66], quint8(2));
    QVERIFY(BootBlock::SumsToZero(plan.endBlock));
}

void TestIntelHex::planRefusesAZeroSum()
{
    McuImage image;
    image.fill(0); // every word 0: nothing can balance it
    // Since the only balancing word here would itself be zero, MakePlan reports that by setting
    // checksumZero.
    QVERIFY(BootBlock::MakePlan(image).checksumZero);
}

// The tests create no windows, so a core application without a GUI is enough to run them.
QTEST_GUILESS_MAIN(TestIntelHex)
#include "tst_intelhex.moc"

// What a save reads and a restore writes, and how the radio's replies are judged.
#include "config/ConfigTransfer.h"

#include <QtTest>

using namespace SaveRestoreZP4Config;

namespace {

// A well-formed reply to a read of the given bytes, with its checksum.
QByteArray erReply(int bank, int address, const QByteArray &data)
{
    int sum = bank + address + int(data.size());
    for (const char c : data)
        sum += uchar(c);
    return QStringLiteral("ER%1%2%3").arg(bank, 2, 16, QLatin1Char('0')).arg(address, 2, 16, QLatin1Char('0'))
               .arg(data.size(), 2, 16, QLatin1Char('0')).toUpper().toLatin1()
        + data.toHex().toUpper() + QByteArray::number((256 - sum % 256) % 256, 16).toUpper().rightJustified(2, '0')
        + ";";
}

} // namespace

class TestConfigTransfer : public QObject {
    Q_OBJECT
private slots:
    void saveReadsEveryChunkInFileOrder()
    {
        const QList<EepromRead> reads = SaveReads();
        QCOMPARE(reads.size(), kChunkCount);
        QCOMPARE(reads.first(), (EepromRead{0, 0x00, 32}));
        QCOMPARE(reads[1], (EepromRead{0, 0x20, 32}));
        QCOMPARE(reads[8], (EepromRead{1, 0x00, 32}));
        QCOMPARE(reads.last(), (EepromRead{3, 0xE0, 32}));
    }

    void erReplies_data()
    {
        QTest::addColumn<int>("bank");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("data"); // empty: the reply is refused

        QByteArray pattern(32, '\0');
        for (int i = 0; i < 32; ++i)
            pattern[i] = char(i * 9 + 200);
        const QByteArray good = erReply(3, 0xE0, pattern);

        QTest::newRow("two bytes") << 0 << 0 << 2 << QByteArray("ER0000021234B8;") << QByteArray("\x12\x34", 2);
        QTest::newRow("all FF") << 0 << 0 << 32 << QByteArray("ER000020" + QByteArray(64, 'F') + "00;")
                                << QByteArray(32, char(0xFF));
        QTest::newRow("pattern") << 3 << 0xE0 << 32 << good << pattern;
        QTest::newRow("lower-case echo and digits") << 3 << 0xE0 << 32 << good.toLower() << pattern;

        QTest::newRow("empty (no answer)") << 3 << 0xE0 << 32 << QByteArray() << QByteArray();
        QTest::newRow("checksum off by one")
            << 0 << 0 << 2 << QByteArray("ER0000021234B9;") << QByteArray();
        QTest::newRow("answer for another address") << 3 << 0xC0 << 32 << good << QByteArray();
        QTest::newRow("answer for another bank") << 2 << 0xE0 << 32 << good << QByteArray();
        QTest::newRow("one digit short") << 3 << 0xE0 << 32 << QByteArray(good).remove(10, 1) << QByteArray();
        QTest::newRow("one digit long") << 3 << 0xE0 << 32 << QByteArray(good).insert(10, '0') << QByteArray();
        QTest::newRow("not ended by ;") << 0 << 0 << 2 << QByteArray("ER0000021234B8:") << QByteArray();
        // "G0" and "00" would both read as 0 if digits were not checked.
        QTest::newRow("non-hexadecimal data") << 0 << 0 << 2 << QByteArray("ER000002G034CA;") << QByteArray();
        QTest::newRow("garbage") << 0 << 0 << 2 << QByteArray("?;") << QByteArray();
    }

    void erReplies()
    {
        QFETCH(int, bank);
        QFETCH(int, address);
        QFETCH(int, count);
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, data);
        const std::optional<QByteArray> read = ERReplyData(EepromRead{bank, address, count}, reply);
        if (data.isEmpty()) {
            QVERIFY(!read.has_value());
        } else {
            QVERIFY(read.has_value());
            QCOMPARE(*read, data);
        }
    }

    void ewReplies()
    {
        QVERIFY(EWReplyAnswered("EW03C040;"));
        QVERIFY(EWReplyAnswered("ew03c040;"));
        QVERIFY(!EWReplyAnswered(""));          // silent radio
        QVERIFY(!EWReplyAnswered("EW03C040"));  // cut off
        QVERIFY(!EWReplyAnswered("?;"));        // refused command
        QVERIFY(!EWReplyAnswered("ER000020;")); // answer to something else
    }

    void texts()
    {
        QCOMPARE(FormatBankAddress(3, 0xE0), QStringLiteral("003.224"));
        QCOMPARE(UnableToReadText(3, 0xE0), QStringLiteral("*Unable to read EEPROM address 003.224"));
        QCOMPARE(UnableToReadText(0, 0), QStringLiteral("*Unable to read EEPROM address 000.000"));
        QCOMPARE(NoWriteReplyReason(EepromChunk{1, 0x80, QByteArray(64, '\0')}),
                 QStringLiteral("ZP4 did not answer the write to EEPROM address 001.128"));
    }
};

QTEST_MAIN(TestConfigTransfer)
#include "tst_configtransfer.moc"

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

    // The reply's form is the radio's own: any text ending in ";" answers.
    void ewReplies()
    {
        QVERIFY(EWReplyAnswered("EW03C040;"));
        QVERIFY(EWReplyAnswered("ew03c040;"));
        QVERIFY(EWReplyAnswered(";"));
        QVERIFY(EWReplyAnswered("?;"));
        QVERIFY(!EWReplyAnswered(""));          // silent radio
        QVERIFY(!EWReplyAnswered("EW03C040"));  // cut off
        QVERIFY(!EWReplyAnswered("EW03;C040")); // cut off after an inner ";"
    }

    // What a restore that stopped says was written before the stop, and
    // that the write that got no answer may have gone in all the same.
    void writtenBeforeStop_data()
    {
        QTest::addColumn<int>("stopped");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("possibly");
        QTest::newRow("first write") << 0 << "" << "bank 0 from 000.000 to 000.063";
        QTest::newRow("inside bank 0") << 2 << "bank 0 up to address 000.127" << "bank 0 from 000.128 to 000.191";
        QTest::newRow("at bank 1") << 4 << "bank 0" << "bank 1 from 001.000 to 001.063";
        QTest::newRow("inside bank 1") << 5 << "bank 0, bank 1 up to address 001.063"
                                       << "bank 1 from 001.064 to 001.127";
        QTest::newRow("at bank 2") << 8 << "banks 0 and 1" << "bank 2 from 002.000 to 002.063";
        QTest::newRow("last write") << 15 << "banks 0, 1 and 2, bank 3 up to address 003.191"
                                    << "bank 3 from 003.192 to 003.255";
    }
    void writtenBeforeStop()
    {
        QFETCH(int, stopped);
        QFETCH(QString, written);
        QFETCH(QString, possibly);
        QList<EepromChunk> writes;
        for (int bank = 0; bank < 4; ++bank)
            for (int address = 0; address < 256; address += 64)
                writes.append(EepromChunk{bank, address, QByteArray(64, '\0')});
        QCOMPARE(WrittenBeforeStopText(writes, stopped), written);
        const QString reason = NoWriteReplyReason(writes.at(stopped));
        const QString advice = QStringLiteral("Possibly written: ") + possibly
            + QStringLiteral(".\n\nSwitch the ZP4 off and back on, then run the restore again.");
        QCOMPARE(RestoreStoppedText(writes, stopped),
                 written.isEmpty()
                     ? reason + QStringLiteral(".\n\nConfiguration was not restored.\n") + advice
                     : reason + QStringLiteral(".\n\nConfiguration was restored only in part. Already written: ")
                           + written + QStringLiteral(".\n") + advice);
        QCOMPARE(RestoreStoppedReason(writes, stopped),
                 reason + QStringLiteral(" (")
                     + (written.isEmpty() ? QString() : QStringLiteral("already written: ") + written + QStringLiteral("; "))
                     + QStringLiteral("possibly written: ") + possibly + QLatin1Char(')'));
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

// What a save reads, and what a restore that stopped tells.
#include "config/ConfigTransfer.h"

#include <QtTest>

using namespace SaveRestoreZP4Config;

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

    // What a restore that stopped says was written before the stop, and
    // that the write that got no answer may have gone in all the same; the
    // box and the log say alike whether it was restored in part or not.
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
        // The log's outcome is the box's.
        QCOMPARE(RestoreStoppedOutcome(writes, stopped),
                 written.isEmpty() ? QStringLiteral("Configuration was not restored")
                                   : QStringLiteral("Configuration was restored only in part"));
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

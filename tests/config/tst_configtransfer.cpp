// What a save reads, and what a restore that stopped tells from its read-backs.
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

    // What a restore that stopped says is written: the chunks its
    // read-backs show holding the file's bytes, from the first on, whatever
    // the radio answered to the writes; and what the chunk it stopped at
    // holds: other bytes (not written), or nothing read (not known). The box
    // and the log say alike whether it was restored in part or not.
    void writtenBeforeStop_data()
    {
        QTest::addColumn<QList<int>>("held");      // per chunk sent: 1 its data, 0 other bytes, -1 not read
        QTest::addColumn<QList<bool>>("answered"); // per chunk sent: every write answered
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("state");
        QTest::newRow("first chunk, not stored") << QList<int>{0} << QList<bool>{true} << ""
                                                 << "ZP4 did not store the write to EEPROM address 000.000"
                                                 << "Not written: bank 0 from 000.000 to 000.063";
        QTest::newRow("first chunk, silent") << QList<int>{-1} << QList<bool>{false} << ""
                                             << "ZP4 did not answer the write to EEPROM address 000.000, nor its read-back"
                                             << "Not known whether written: bank 0 from 000.000 to 000.063";
        // A write answered late by another's answer: its read-back says the
        // radio holds only the first chunk.
        QTest::newRow("inside bank 0, unanswered")
            << QList<int>{1, 0} << QList<bool>{true, false} << "bank 0 up to address 000.063"
            << "ZP4 did not answer the write to EEPROM address 000.064"
            << "Not written: bank 0 from 000.064 to 000.127";
        QTest::newRow("inside bank 0, read-back unanswered")
            << QList<int>{1, 1, -1} << QList<bool>{true, true, true} << "bank 0 up to address 000.127"
            << "ZP4 did not answer the read-back of EEPROM address 000.128"
            << "Not known whether written: bank 0 from 000.128 to 000.191";
        // An unanswered write the read-back shows stored counts as written.
        QTest::newRow("at bank 1, an unanswered write stored before")
            << QList<int>{1, 1, 1, 1, 0} << QList<bool>{true, false, true, true, true} << "bank 0"
            << "ZP4 did not store the write to EEPROM address 001.000"
            << "Not written: bank 1 from 001.000 to 001.063";
        QTest::newRow("inside bank 1") << QList<int>{1, 1, 1, 1, 1, 0} << QList<bool>(6, false)
                                       << "bank 0, bank 1 up to address 001.063"
                                       << "ZP4 did not answer the write to EEPROM address 001.064"
                                       << "Not written: bank 1 from 001.064 to 001.127";
        QTest::newRow("at bank 2") << QList<int>(8, 1) + QList<int>{-1} << QList<bool>(9, true) << "banks 0 and 1"
                                   << "ZP4 did not answer the read-back of EEPROM address 002.000"
                                   << "Not known whether written: bank 2 from 002.000 to 002.063";
        QTest::newRow("last chunk") << QList<int>(15, 1) + QList<int>{0} << QList<bool>(16, true)
                                    << "banks 0, 1 and 2, bank 3 up to address 003.191"
                                    << "ZP4 did not store the write to EEPROM address 003.192"
                                    << "Not written: bank 3 from 003.192 to 003.255";
        // Read-backs that do not show a chunk written end what is written
        // there, whatever follows.
        QTest::newRow("a later chunk read back written") << QList<int>{1, 0, 1} << QList<bool>{true, true, true}
                                                         << "bank 0 up to address 000.063"
                                                         << "ZP4 did not store the write to EEPROM address 000.064"
                                                         << "Not written: bank 0 from 000.064 to 000.127";
    }
    void writtenBeforeStop()
    {
        QFETCH(QList<int>, held);
        QFETCH(QList<bool>, answered);
        QFETCH(QString, written);
        QFETCH(QString, reason);
        QFETCH(QString, state);
        QList<EepromChunk> writes;
        for (int bank = 0; bank < 4; ++bank)
            for (int address = 0; address < 256; address += 64)
                writes.append(EepromChunk{bank, address, QByteArray(64, char(bank * 4 + address / 64 + 1))});
        QList<ChunkReadBack> readBacks;
        for (qsizetype i = 0; i < held.size(); ++i) {
            const QByteArray bytes = held.at(i) == 1 ? writes.at(i).data
                : held.at(i) == 0                    ? QByteArray(64, char(0xEE))
                                                     : QByteArray();
            readBacks.append({bytes, answered.at(i)});
        }
        QCOMPARE(WrittenBeforeStopText(writes, readBacks), written);
        const QString advice = state + QStringLiteral(".\n\nSwitch the ZP4 off and back on, then run the restore again.");
        QCOMPARE(RestoreStoppedText(writes, readBacks),
                 written.isEmpty()
                     ? reason + QStringLiteral(".\n\nConfiguration was not restored.\n") + advice
                     : reason + QStringLiteral(".\n\nConfiguration was restored only in part. Already written: ")
                           + written + QStringLiteral(".\n") + advice);
        // The log's outcome is the box's.
        QCOMPARE(RestoreStoppedOutcome(writes, readBacks),
                 written.isEmpty() ? QStringLiteral("Configuration was not restored")
                                   : QStringLiteral("Configuration was restored only in part"));
        QString logState = state;
        logState[0] = logState.at(0).toLower();
        QCOMPARE(RestoreStoppedReason(writes, readBacks),
                 reason + QStringLiteral(" (")
                     + (written.isEmpty() ? QString() : QStringLiteral("already written: ") + written + QStringLiteral("; "))
                     + logState + QLatin1Char(')'));
    }

    void texts()
    {
        QCOMPARE(FormatBankAddress(3, 0xE0), QStringLiteral("003.224"));
        QCOMPARE(UnableToReadText(3, 0xE0), QStringLiteral("*Unable to read EEPROM address 003.224"));
        QCOMPARE(UnableToReadText(0, 0), QStringLiteral("*Unable to read EEPROM address 000.000"));
        QCOMPARE(ChunkText(EepromChunk{1, 0x80, QByteArray(64, '\0')}), QStringLiteral("bank 1 from 001.128 to 001.191"));
    }
};

QTEST_MAIN(TestConfigTransfer)
#include "tst_configtransfer.moc"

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
    // holds: other bytes (not written), the file's bytes but at some
    // addresses (those named, the first of them in the reason), or nothing
    // read (not known). The box and the log say alike whether it was
    // restored in part, not restored, or may have been restored in part.
    void writtenBeforeStop_data()
    {
        // per chunk sent: 1 its data, 0 other bytes, -1 not read, 2 its data
        // but at the offsets in notStored
        QTest::addColumn<QList<int>>("held");
        QTest::addColumn<QList<bool>>("answered"); // per chunk sent: every write answered
        QTest::addColumn<bool>("refused");         // the last chunk sent: a write answered "?;"
        QTest::addColumn<QList<int>>("notStored");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("state");
        const QString notRestored = QStringLiteral("Configuration was not restored");
        const QString inPart = QStringLiteral("Configuration was restored only in part");
        const QString mayBe = QStringLiteral("Configuration may have been restored in part");
        QTest::newRow("first chunk, not stored") << QList<int>{0} << QList<bool>{true} << false << QList<int>{} << ""
                                                 << notRestored
                                                 << "ZP4 did not store the write to EEPROM address 000.000"
                                                 << "Not written: bank 0 from 000.000 to 000.063";
        // Nothing read back: the radio may hold the file's bytes there.
        QTest::newRow("first chunk, silent") << QList<int>{-1} << QList<bool>{false} << false << QList<int>{} << ""
                                             << mayBe
                                             << "ZP4 did not answer the write to EEPROM address 000.000, nor its read-back"
                                             << "Not known whether written: bank 0 from 000.000 to 000.063";
        QTest::newRow("first chunk, read-back unanswered")
            << QList<int>{-1} << QList<bool>{true} << false << QList<int>{} << "" << mayBe
            << "ZP4 did not answer the read-back of EEPROM address 000.000"
            << "Not known whether written: bank 0 from 000.000 to 000.063";
        QTest::newRow("first chunk, refused") << QList<int>{0} << QList<bool>{false} << true << QList<int>{} << ""
                                              << notRestored
                                              << "ZP4 refused the write to EEPROM address 000.000"
                                              << "Not written: bank 0 from 000.000 to 000.063";
        QTest::newRow("first chunk, refused, read-back unanswered")
            << QList<int>{-1} << QList<bool>{false} << true << QList<int>{} << "" << mayBe
            << "ZP4 refused the write to EEPROM address 000.000 and did not answer its read-back"
            << "Not known whether written: bank 0 from 000.000 to 000.063";
        // A chunk the radio holds in part: the addresses that differ are
        // named, not the chunk's first, which holds the file's byte.
        QTest::newRow("inside bank 0, one byte not stored")
            << QList<int>{1, 2} << QList<bool>{true, true} << false << QList<int>{30} << "bank 0 up to address 000.063"
            << inPart << "ZP4 did not store the write to EEPROM address 000.094"
            << "Not written: bank 0 at 000.094; the rest of bank 0 from 000.064 to 000.127 holds the file's bytes";
        QTest::newRow("first chunk, held in part") << QList<int>{2} << QList<bool>{false} << false
                                                   << QList<int>{10, 20, 21, 22, 63} << "" << inPart
                                                   << "ZP4 did not answer the write to EEPROM address 000.010"
                                                   << "Not written: bank 0 at 000.010, from 000.020 to 000.022 and at "
                                                      "000.063; the rest of bank 0 from 000.000 to 000.063 holds the "
                                                      "file's bytes";
        QTest::newRow("bank 2, held in part, refused")
            << QList<int>(8, 1) + QList<int>{2} << QList<bool>(8, true) + QList<bool>{false} << true
            << QList<int>{0, 1} << "banks 0 and 1" << inPart << "ZP4 refused the write to EEPROM address 002.000"
            << "Not written: bank 2 from 002.000 to 002.001; the rest of bank 2 from 002.000 to 002.063 holds the "
               "file's bytes";
        // A write answered late by another's answer: its read-back says the
        // radio holds only the first chunk.
        QTest::newRow("inside bank 0, unanswered")
            << QList<int>{1, 0} << QList<bool>{true, false} << false << QList<int>{} << "bank 0 up to address 000.063"
            << inPart << "ZP4 did not answer the write to EEPROM address 000.064"
            << "Not written: bank 0 from 000.064 to 000.127";
        QTest::newRow("inside bank 0, read-back unanswered")
            << QList<int>{1, 1, -1} << QList<bool>{true, true, true} << false << QList<int>{}
            << "bank 0 up to address 000.127" << inPart << "ZP4 did not answer the read-back of EEPROM address 000.128"
            << "Not known whether written: bank 0 from 000.128 to 000.191";
        // An unanswered write the read-back shows stored counts as written.
        QTest::newRow("at bank 1, an unanswered write stored before")
            << QList<int>{1, 1, 1, 1, 0} << QList<bool>{true, false, true, true, true} << false << QList<int>{}
            << "bank 0" << inPart << "ZP4 did not store the write to EEPROM address 001.000"
            << "Not written: bank 1 from 001.000 to 001.063";
        QTest::newRow("inside bank 1") << QList<int>{1, 1, 1, 1, 1, 0} << QList<bool>(6, false) << false << QList<int>{}
                                       << "bank 0, bank 1 up to address 001.063" << inPart
                                       << "ZP4 did not answer the write to EEPROM address 001.064"
                                       << "Not written: bank 1 from 001.064 to 001.127";
        QTest::newRow("at bank 2") << QList<int>(8, 1) + QList<int>{-1} << QList<bool>(9, true) << false << QList<int>{}
                                   << "banks 0 and 1" << inPart
                                   << "ZP4 did not answer the read-back of EEPROM address 002.000"
                                   << "Not known whether written: bank 2 from 002.000 to 002.063";
        QTest::newRow("last chunk") << QList<int>(15, 1) + QList<int>{0} << QList<bool>(16, true) << false
                                    << QList<int>{} << "banks 0, 1 and 2, bank 3 up to address 003.191" << inPart
                                    << "ZP4 did not store the write to EEPROM address 003.192"
                                    << "Not written: bank 3 from 003.192 to 003.255";
        // Read-backs that do not show a chunk written end what is written
        // there, whatever follows.
        QTest::newRow("a later chunk read back written")
            << QList<int>{1, 0, 1} << QList<bool>{true, true, true} << false << QList<int>{}
            << "bank 0 up to address 000.063" << inPart << "ZP4 did not store the write to EEPROM address 000.064"
            << "Not written: bank 0 from 000.064 to 000.127";
    }
    void writtenBeforeStop()
    {
        QFETCH(QList<int>, held);
        QFETCH(QList<bool>, answered);
        QFETCH(bool, refused);
        QFETCH(QList<int>, notStored);
        QFETCH(QString, written);
        QFETCH(QString, outcome);
        QFETCH(QString, reason);
        QFETCH(QString, state);
        QList<EepromChunk> writes;
        for (int bank = 0; bank < 4; ++bank)
            for (int address = 0; address < 256; address += 64)
                writes.append(EepromChunk{bank, address, QByteArray(64, char(bank * 4 + address / 64 + 1))});
        QList<ChunkReadBack> readBacks;
        for (qsizetype i = 0; i < held.size(); ++i) {
            QByteArray bytes = held.at(i) == 1 || held.at(i) == 2 ? writes.at(i).data
                : held.at(i) == 0                                 ? QByteArray(64, char(0xEE))
                                                                  : QByteArray();
            if (held.at(i) == 2)
                for (const int offset : notStored)
                    bytes[offset] = char(0xEE);
            readBacks.append({bytes, answered.at(i), refused && i == held.size() - 1});
        }
        QCOMPARE(WrittenBeforeStopText(writes, readBacks), written);
        const QString advice = state + QStringLiteral(".\n\nSwitch the ZP4 off and back on, then run the restore again.");
        QCOMPARE(RestoreStoppedText(writes, readBacks),
                 reason + QStringLiteral(".\n\n") + outcome + QLatin1Char('.')
                     + (written.isEmpty() ? QString() : QStringLiteral(" Already written: ") + written + QLatin1Char('.'))
                     + QLatin1Char('\n') + advice);
        // The log's outcome is the box's.
        QCOMPARE(RestoreStoppedOutcome(writes, readBacks), outcome);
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

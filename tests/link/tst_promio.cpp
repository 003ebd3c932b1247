// The one-byte EEPROM commands: building them inside the named ranges only,
// the read reply, decoding it, and the prefix test.
#include "link/PromIO.h"

#include <QtTest>

using namespace PromIO;

class TestPromIO : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a bank and an address with whether both validity checks accept them. The rows
    // sit just inside and just outside the edges of the ranges: bank 0 takes 251 but not 252, and
    // bank 3 takes 253 but not 254. Bank 131 takes 224 to 246 and 250 to 251, so 247 and 249 fall
    // in a gap between two ranges. Bank 12 and bank 76 are refused, while 77 and 120 are accepted.
    void ranges_data()
    {
        QTest::addColumn<qint64>("bank");
        QTest::addColumn<int>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("bank 0 at 251") << qint64(0) << 251 << true;
        QTest::newRow("bank 0 at 252") << qint64(0) << 252 << false;
        QTest::newRow("bank 3 at 253") << qint64(3) << 253 << true;
        QTest::newRow("bank 3 at 254") << qint64(3) << 254 << false;
        QTest::newRow("CW memory 1 at 0") << qint64(4) << 0 << true;
        QTest::newRow("CW memory 8 at 255") << qint64(11) << 255 << true;
        QTest::newRow("bank 131 at 223") << qint64(131) << 223 << false;
        QTest::newRow("bank 131 at 224") << qint64(131) << 224 << true;
        QTest::newRow("bank 131 at 246") << qint64(131) << 246 << true;
        QTest::newRow("bank 131 at 247") << qint64(131) << 247 << false;
        QTest::newRow("bank 131 at 249") << qint64(131) << 249 << false;
        QTest::newRow("bank 131 at 250") << qint64(131) << 250 << true;
        QTest::newRow("bank 131 at 251") << qint64(131) << 251 << true;
        QTest::newRow("bank 131 at 252") << qint64(131) << 252 << false;
        QTest::newRow("bank 12") << qint64(12) << 0 << false;
        QTest::newRow("bank 76") << qint64(76) << 10 << false;
        QTest::newRow("bank 77") << qint64(77) << 0 << true;
        QTest::newRow("bank 120") << qint64(120) << 255 << true;
        QTest::newRow("bank -1") << qint64(-1) << 0 << false;
    }
    // The address is narrowed to quint8, so only 0 to 255 reach the functions. A refused pair must
    // also give empty text from both formatters, which keeps the checks and the builders in step.
    void ranges()
    {
        QFETCH(qint64, bank);
        QFETCH(int, address);
        QFETCH(bool, valid);
        QCOMPARE(IsValidAddressRead(bank, quint8(address)), valid);
        QCOMPARE(IsValidAddressWrite(bank, quint8(address)), valid);
        QCOMPARE(FormatReadByteCommand(bank, quint8(address)).isEmpty(), !valid);
        QCOMPARE(FormatWriteByteCommand(bank, quint8(address), 7).isEmpty(), !valid);
    }

    // Every address of each listed bank is checked here, including bank 255, which no row above
    // names. Read and write validity must match at every one of these points.
    void readAndWriteAgreeEverywhere()
    {
        // The int literals in the list convert to qint64 for each pass.
        for (qint64 bank : {0, 1, 2, 3, 4, 11, 12, 76, 77, 117, 120, 121, 130, 131, 255})
            for (int address = 0; address < 256; ++address)
                QCOMPARE(IsValidAddressRead(bank, quint8(address)), IsValidAddressWrite(bank, quint8(address)));
    }

    // Bank and address are zero-padded to three digits and joined by dots, and ";" ends the
    // command. A checked write outside the ranges gives an empty array instead of text.
    void commandTexts()
    {
        QCOMPARE(FormatReadByteCommand(0, 251), QByteArray("LDPR000.251;"));
        QCOMPARE(FormatReadByteCommand(131, 224), QByteArray("LDPR131.224;"));
        QCOMPARE(FormatReadByteCommand(77, 0), QByteArray("LDPR077.000;"));
        QCOMPARE(FormatWriteByteCommand(117, 0, 255), QByteArray("LDPW117.000.255;"));
        QCOMPARE(FormatWriteByteCommand(0, 255, 1), QByteArray());
        // The unchecked form writes anywhere and never cuts a number short.
        QCOMPARE(WriteByteCommandUnchecked(0, 255, 1), QByteArray("LDPW000.255.001;"));
        // The expected text keeps 1000 in full, so this form passes its address through without
        // narrowing it to a byte.
        QCOMPARE(WriteByteCommandUnchecked(131, 1000, 7), QByteArray("LDPW131.1000.007;"));
        // A read reply adds the value as a third padded field, so 0 becomes "000".
        QCOMPARE(FormatReadByteResponse(12, 0, 0), QByteArray("LDPR012.000.000;"));
        QCOMPARE(FormatReadByteResponse(4, 250, 204), QByteArray("LDPR004.250.204;"));
        QCOMPARE(GetXQHCommand(), QByteArray("XQH;"));
    }

    // A reply counts only if it is the command without its ";", then a dot, three digits and ";".
    // Case is ignored, 256 is refused as above a byte, and a different address, a short or
    // non-digit field, a wrong separator or an empty command all fail.
    void parse_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::newRow("lower case") << QByteArray("LDPR003.010;") << QByteArray("ldpr003.010.042;") << true << 42;
        QTest::newRow("255") << QByteArray("LDPR003.010;") << QByteArray("LDPR003.010.255;") << true << 255;
        QTest::newRow("256") << QByteArray("LDPR003.010;") << QByteArray("LDPR003.010.256;") << false << 0;
        QTest::newRow("other address") << QByteArray("LDPR003.010;") << QByteArray("LDPR003.011.042;") << false << 0;
        QTest::newRow("15 characters") << QByteArray("LDPR003.010;") << QByteArray("LDPR003.010.42;") << false << 0;
        QTest::newRow("blank digit") << QByteArray("LDPR003.010;") << QByteArray("LDPR003.010. 42;") << false << 0;
        QTest::newRow("letter digit") << QByteArray("LDPR003.010;") << QByteArray("LDPR003.010.04x;") << false << 0;
        QTest::newRow("no final ;") << QByteArray("LDPR003.010;") << QByteArray("LDPR003.010.042:") << false << 0;
        QTest::newRow("no dot") << QByteArray("LDPR003.010;") << QByteArray("LDPR003.010,042;") << false << 0;
        QTest::newRow("empty command") << QByteArray() << QByteArray("LDPR003.010.042;") << false << 0;
    }
    void parse()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        QFETCH(int, value);
        // Starting at 99 shows that a rejected reply leaves the output untouched.
        quint8 got = 99;
        QCOMPARE(ParseReadResponse(command, reply, &got), ok);
        QCOMPARE(int(got), ok ? value : 99);
    }

    // The comparison ignores case and drops one final ";" from the prefix. A lone ";" therefore
    // acts as an empty prefix that matches any text, while a ";" elsewhere in the prefix is kept.
    void startsWith_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<bool>("result");
        QTest::newRow("empty prefix") << QByteArray("anything") << QByteArray() << true;
        QTest::newRow("prefix only ;") << QByteArray("x") << QByteArray(";") << true;
        QTest::newRow("text too short") << QByteArray("ab") << QByteArray("abc") << false;
        QTest::newRow("final ; dropped") << QByteArray("LDPR003.010.042;") << QByteArray("ldpr003.010;") << true;
        QTest::newRow("; not dropped inside") << QByteArray("AB") << QByteArray("A;B") << false;
    }
    void startsWith()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, prefix);
        QFETCH(bool, result);
        QCOMPARE(StartsWith(text, prefix), result);
    }

    // Row 12 of the read table is bank 131, addresses 224 to 246. Changing the returned row and
    // reading it again still gives 246, so each getter hands back its own copy. Index -1 gives a
    // row whose name is empty.
    void rowsAreCopies()
    {
        ADDRESSRANGE row = GetAddressRangeRead(12);
        QCOMPARE(row.eBank, qint64(131));
        QCOMPARE(int(row.bFirst), 224);
        QCOMPARE(int(row.bLast), 246);
        QCOMPARE(QByteArray(row.pszName), QByteArray("Power On Banner"));
        row.bLast = 255;
        QCOMPARE(int(GetAddressRangeRead(12).bLast), 246);
        QCOMPARE(QByteArray(GetAddressRangeWrite(2).pszName),
                 QByteArray("Transverter band working memories & config"));
        QCOMPARE(GetAddressRangeWrite(19).eBank, qint64(0));
        QCOMPARE(QByteArray(GetAddressRangeWrite(-1).pszName), QByteArray());
    }
};

// No application object is created, since these checks use no event loop or widgets.
QTEST_APPLESS_MAIN(TestPromIO)
#include "tst_promio.moc"

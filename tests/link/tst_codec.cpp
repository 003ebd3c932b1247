// The pure parts of the radio link: the hex formatter, the EEPROM block
// commands, their reply check, the decoder of an "ER" reply's data and the
// answered test of an "EW", the revision and serial-number replies and
// the identification markers. No radio and no window needed.
#include "link/CommandExchange.h"
#include "link/RadioState.h"
#include "support/FakeRadio.h"

#include <QtTest>

using namespace SaveRestoreZP4Config;

namespace {

// A well-formed reply to a read of the given bytes, with its checksum.
QByteArray erReply(int bank, int address, const QByteArray &data)
{
    // The sum takes the bank, the address, the count and each data byte, and the check byte is 256
    // minus the sum modulo 256. Example: bank 0, address 0, bytes 12 and 34 hex give 0 + 0 + 2 +
    // 18 + 52 = 72, and 256 - 72 = 184 = B8.
    int sum = bank + address + int(data.size());
    for (const char c : data)
        sum += uchar(c);
    // Bank, address and count are two upper-case hex digits each. The outer % 256 turns a sum that
    // is already a multiple of 256 into 00 rather than 100.
    return QStringLiteral("ER%1%2%3").arg(bank, 2, 16, QLatin1Char('0')).arg(address, 2, 16, QLatin1Char('0'))
               .arg(data.size(), 2, 16, QLatin1Char('0')).toUpper().toLatin1()
        + data.toHex().toUpper() + QByteArray::number((256 - sum % 256) % 256, 16).toUpper().rightJustified(2, '0')
        + ";";
}

} // namespace

// Every check feeds literal inputs to pure functions. FakeRadio is used only in the last test, to
// check the test radio against these functions.
class TestCodec : public QObject {
    Q_OBJECT
private slots:
    void hex2_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "00";
        QTest::newRow("15") << qint64(15) << "0F";
        QTest::newRow("16") << qint64(16) << "10";
        QTest::newRow("171") << qint64(171) << "AB";
        QTest::newRow("255") << qint64(255) << "FF";
        // 256 gives three digits: the width of two is a minimum, never a cut.
        QTest::newRow("256") << qint64(256) << "100";
    }
    void hex2()
    {
        QFETCH(qint64, value);
        QFETCH(QString, text);
        QCOMPARE(RtfModule::Hex2(value), text);
    }

    void erCommand_data()
    {
        QTest::addColumn<int>("bank");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("command");
        // Commands without data: 0 + 0 + 32 = 32, and 256 - 32 = 224 = E0. For bank 3, address 40,
        // count 40 the sum is 83, and 256 - 83 = 173 = AD.
        QTest::newRow("bank 0 chunk 0") << 0 << 0 << 32 << QByteArray("ER000020E0;");
        QTest::newRow("bank 3 address 40") << 3 << 40 << 40 << QByteArray("ER032828AD;");
        // A sum of 0 gives the check byte 00.
        QTest::newRow("checksum 0") << 0 << 0 << 0 << QByteArray("ER00000000;");
        QTest::newRow("last chunk") << 3 << 0xE0 << 32 << QByteArray("ER03E020FD;");
        QTest::newRow("two bytes") << 0 << 0 << 2 << QByteArray("ER000002FE;");
    }
    void erCommand()
    {
        QFETCH(int, bank);
        QFETCH(int, address);
        QFETCH(int, count);
        QFETCH(QByteArray, command);
        QCOMPARE(FormatERCommand(quint8(bank), quint8(address), quint8(count)), command);
    }

    void ewCommand()
    {
        // 3 + 240 + 1 + 65 = 309, which is 53 modulo 256, and 256 - 53 = 203 = CB.
        QCOMPARE(FormatEWCommand(3, 240, 1, QByteArray(1, char(65))), QByteArray("EW03F00141CB;"));
        // No data digits for a count of 0; only the first count bytes are used.
        QCOMPARE(FormatEWCommand(1, 2, 0, QByteArray("xyz")), QByteArray("EW010200FD;"));
        QCOMPARE(FormatEWCommand(0, 0, 2, QByteArray("\x12\x34\x56", 3)), QByteArray("EW0000021234B8;"));
        // 64 bytes: 2 * 64 + 11 characters.
        QCOMPARE(FormatEWCommand(0, 0, 64, QByteArray(64, '\xFF')).size(), 139);
        // Too little data: no command at all rather than reading past the end.
        QVERIFY(FormatEWCommand(0, 0, 4, QByteArray(3, '\0')).isEmpty());
    }

    void byteArrayToHex()
    {
        // Each byte becomes two upper-case digits, and the count limits how many bytes are
        // converted.
        QCOMPARE(ByteArrayToHex(QByteArray("\x00\x0F\xA5\xFF", 4), 4), QByteArray("000FA5FF"));
        QCOMPARE(ByteArrayToHex(QByteArray("\x00\x0F\xA5\xFF", 4), 2), QByteArray("000F"));
        QCOMPARE(ByteArrayToHex(QByteArray("\x01", 1), 0), QByteArray());
        // A count beyond the data gives an empty result.
        QVERIFY(ByteArrayToHex(QByteArray("\x01", 1), 2).isEmpty());
    }

    void parseResponse_data()
    {
        QTest::addColumn<int>("bank");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("address");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("accepted");
        const QByteArray cmd = "ER000002FE;";
        QTest::newRow("good") << 0 << 2 << 0 << cmd << QByteArray("ER0000021234B8;") << true;
        // A lower-case echo and lower-case digits are accepted: values are compared, not letter
        // case.
        QTest::newRow("lower-case echo") << 0 << 2 << 0 << cmd << QByteArray("er0000021234B8;") << true;
        QTest::newRow("lower-case digits") << 0 << 2 << 0 << cmd << QByteArray("ER000002abcd86;") << true;
        QTest::newRow("data digit changed") << 0 << 2 << 0 << cmd << QByteArray("ER0000021235B8;") << false;
        // The echo must repeat the command's address, even when the checksum fits the echoed one.
        QTest::newRow("other address in echo") << 0 << 2 << 0 << cmd << QByteArray("ER0001021234B7;") << false;
        QTest::newRow("non-hex data") << 0 << 2 << 0 << cmd << QByteArray("ER00000212G4B8;") << false;
        QTest::newRow("non-hex checksum") << 0 << 2 << 0 << cmd << QByteArray("ER0000021234BX;") << false;
        // A second ";" makes the reply longer than its count allows, and it is refused.
        QTest::newRow("too long") << 0 << 2 << 0 << cmd << QByteArray("ER0000021234B8;;") << false;
        QTest::newRow("too short") << 0 << 2 << 0 << cmd << QByteArray("ER0000021234;") << false;
        // For a count of 0 the reply must still have 11 characters, as many as the command.
        QTest::newRow("under 11") << 0 << 0 << 0 << QByteArray("ER00000000;") << QByteArray("ER000000;") << false;
        QTest::newRow("count 0") << 0 << 0 << 0 << QByteArray("ER00000000;") << QByteArray("ER00000000;") << true;
        QTest::newRow("command not 11") << 0 << 2 << 0 << QByteArray("ER000002FE") << QByteArray("ER0000021234B8;")
                                        << false;
        // The sum uses the caller's bank/address/count, not the echo's digits.
        QTest::newRow("caller's fields") << 1 << 2 << 0 << QByteArray("ER000002FE;")
                                         << QByteArray("ER0000021234B8;") << false;
        // All 0xFF, 32 bytes: checksum 00.
        QTest::newRow("32 x FF") << 0 << 32 << 0 << QByteArray("ER000020E0;")
                                 << QByteArray("ER000020" + QByteArray(64, 'F') + "00;") << true;
    }
    void parseResponse()
    {
        QFETCH(int, bank);
        QFETCH(int, count);
        QFETCH(int, address);
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, reply);
        QFETCH(bool, accepted);
        // The argument order here is bank, count, address, unlike FormatERCommand's bank, address,
        // count.
        QCOMPARE(ParseResponse(quint8(bank), quint8(count), quint8(address), command, reply), accepted);
    }

    // The data of a reply to an "ER" read, as every reader takes it.
    void erReplies_data()
    {
        QTest::addColumn<int>("bank");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("data"); // empty: the reply is refused

        // The bytes i * 9 + 200 wrap past 255, so the pattern mixes high and low values.
        QByteArray pattern(32, '\0');
        for (int i = 0; i < 32; ++i)
            pattern[i] = char(i * 9 + 200);
        // The helper gives this reply a correct checksum for bank 3, address E0, 32 bytes.
        const QByteArray good = erReply(3, 0xE0, pattern);

        QTest::newRow("two bytes") << 0 << 0 << 2 << QByteArray("ER0000021234B8;") << QByteArray("\x12\x34", 2);
        QTest::newRow("all FF") << 0 << 0 << 32 << QByteArray("ER000020" + QByteArray(64, 'F') + "00;")
                                << QByteArray(32, char(0xFF));
        QTest::newRow("pattern") << 3 << 0xE0 << 32 << good << pattern;
        QTest::newRow("lower-case echo and digits") << 3 << 0xE0 << 32 << good.toLower() << pattern;

        // Each refused row leaves ERReplyData without a value, and only those rows have empty
        // expected data.
        QTest::newRow("empty (no answer)") << 3 << 0xE0 << 32 << QByteArray() << QByteArray();
        QTest::newRow("checksum off by one")
            << 0 << 0 << 2 << QByteArray("ER0000021234B9;") << QByteArray();
        QTest::newRow("answer for another address") << 3 << 0xC0 << 32 << good << QByteArray();
        QTest::newRow("answer for another bank") << 2 << 0xE0 << 32 << good << QByteArray();
        // Removing or adding one digit at index 10 shifts the data and checksum digits, so the
        // length no longer fits the count.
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
        const QByteArray command = FormatERCommand(quint8(bank), quint8(address), quint8(count));
        // Gives the decoded bytes only when the echo, the fields, the digits and the checksum all
        // fit the read.
        const std::optional<QByteArray> read = ERReplyData(quint8(bank), quint8(address), quint8(count), command, reply);
        if (data.isEmpty()) {
            QVERIFY(!read.has_value());
        } else {
            QVERIFY(read.has_value());
            QCOMPARE(*read, data);
        }
        // The echo is compared with the read's command: another command's
        // echo refuses the reply.
        const QByteArray other = FormatERCommand(quint8(bank), quint8(address + 1), quint8(count));
        QVERIFY(!ERReplyData(quint8(bank), quint8(address), quint8(count), other, reply).has_value());
    }

    // Whether a reply answers a write. The radio's form of that reply is not
    // defined, so any reply answers it but a refusal and the echo of another
    // block command, above all the late answer to the write before.
    void ewReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("answered");
        const QByteArray command = FormatEWCommand(3, 0xC0, 2, QByteArray("\x41\x42"));
        // The write is bank 3, address C0, two bytes, so its echo is "EW03C002;".
        QTest::newRow("own echo") << QByteArray("EW03C002;") << true;
        QTest::newRow("own echo, lower case") << QByteArray("ew03c002;") << true;
        QTest::newRow("; alone") << QByteArray(";") << true;
        QTest::newRow("the whole command") << command << true;
        QTest::newRow("the whole command, lower case") << command.toLower() << true;
        // A late echo of the write before, followed by this write's own echo, still counts as
        // answered.
        QTest::newRow("own echo behind another's") << QByteArray("EW03BF01;EW03C002;") << true;
        QTest::newRow("a form never seen") << QByteArray("EW;") << true;
        QTest::newRow("other text") << QByteArray("OK;") << true;
        // The text is an exact echo of no block command, so it is accepted like any other text.
        QTest::newRow("own echo with a digit more") << QByteArray("EW03C0020;") << true;
        QTest::newRow("silent radio") << QByteArray() << false;
        QTest::newRow("cut off") << QByteArray("EW03C002") << false;
        // The previous write's echo (address BF, one byte) alone does not answer this write.
        QTest::newRow("echo of the write before") << QByteArray("EW03BF01;") << false;
        QTest::newRow("another count") << QByteArray("EW03C001;") << false;
        QTest::newRow("another bank") << QByteArray("EW02C002;") << false;
        // A read's echo or full reply for the same block is not an answer to a write.
        QTest::newRow("a read's echo") << QByteArray("ER03C002;") << false;
        QTest::newRow("a read's whole reply") << erReply(3, 0xC0, QByteArray("\x41\x42")) << false;
        QTest::newRow("another whole write") << FormatEWCommand(3, 0xC2, 1, QByteArray("C")) << false;
        QTest::newRow("refusal") << QByteArray("?;") << false;
        // A refusal behind another echo still answers no write.
        QTest::newRow("refusal behind the write before") << QByteArray("EW03BF01;?;") << false;
    }
    void ewReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, answered);
        const QByteArray command = FormatEWCommand(3, 0xC0, 2, QByteArray("\x41\x42"));
        QCOMPARE(EWReplyAnswered(command, reply), answered);
    }

    // The reply rules for "?;": a refusal ends the wait of any command at
    // once, a write's too, but it answers no write.
    void refusal_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("piece");
        QTest::addColumn<bool>("canBeReply");
        const QByteArray write = FormatEWCommand(3, 0xC0, 2, QByteArray("\x41\x42"));
        const QByteArray read = FormatERCommand(3, 0xC0, 2);
        // "?;" can end the wait of a write, a read or a query, yet for a write it is a refusal and
        // not an answer.
        QTest::newRow("EW refused") << write << QByteArray("?;") << true;
        QTest::newRow("EW answered") << write << QByteArray("EW03C002;") << true;
        // Another write's echo is not taken as this write's reply.
        QTest::newRow("EW: the write before's echo") << write << QByteArray("EW03BF01;") << false;
        QTest::newRow("EW: cut off") << write << QByteArray("?") << false;
        QTest::newRow("ER refused") << read << QByteArray("?;") << true;
        QTest::newRow("ER: a write's echo") << read << QByteArray("EW03C002;") << false;
        QTest::newRow("SN refused") << QByteArray("SN;") << QByteArray("?;") << true;
        // A lone ";" is not a reply to a query, though it does answer a write (see the ewReplies
        // rows).
        QTest::newRow("SN: ; alone") << QByteArray("SN;") << QByteArray(";") << false;
    }
    void refusal()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, piece);
        QFETCH(bool, canBeReply);
        QCOMPARE(CanBeReply(command, piece), canBeReply);
        if (piece == "?;") {
            // A refusal alone, or behind another answer, answers no write.
            QVERIFY(!EWReplyAnswered(command, piece));
            // The refusal is tested alone, behind the previous write's echo, and doubled.
            QVERIFY(!EWReplyAnswered(command, "EW03BF01;" + piece));
            QVERIFY(!EWReplyAnswered(command, piece + piece));
        }
    }

    void serialNumberReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint64>("number");
        // The reply needs exactly five digits after an upper-case "SN" and one ";". Leading zeros
        // drop out of the value.
        QTest::newRow("01234") << QByteArray("SN01234;") << qint64(1234);
        QTest::newRow("00000") << QByteArray("SN00000;") << qint64(0);
        QTest::newRow("99999") << QByteArray("SN99999;") << qint64(99999);
        QTest::newRow("empty") << QByteArray() << qint64(-1);
        QTest::newRow("four digits") << QByteArray("SN1234;") << qint64(-1);
        QTest::newRow("six digits") << QByteArray("SN012345;") << qint64(-1);
        QTest::newRow("letter") << QByteArray("SN01a34;") << qint64(-1);
        QTest::newRow("other reply") << QByteArray("ER01234;") << qint64(-1);
        // Any text before or after the reply, even a second whole reply, refuses it. Every failure
        // gives -1.
        QTest::newRow("stale text before") << QByteArray("ZP4;SN01234;") << qint64(-1);
        QTest::newRow("two replies") << QByteArray("SN01234;SN05678;") << qint64(-1);
        QTest::newRow("lower case") << QByteArray("sn01234;") << qint64(-1);
        QTest::newRow("sign") << QByteArray("SN-1234;") << qint64(-1);
    }
    void serialNumberReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(qint64, number);
        QCOMPARE(ParseSerialNumberReply(reply), number);
    }

    void revision_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("formatted");
        // The value is the four digits read without the point, so "01.07" gives 107.
        QTest::newRow("01.07") << "01.07" << true << 107.0 << "01.07";
        QTest::newRow("12.34") << "12.34" << true << 1234.0 << "12.34";
        QTest::newRow("00.00") << "00.00" << true << 0.0 << "00.00";
        // Any failure sets 9999 and "99.99" as the two outputs, overwriting the test's -1.
        QTest::newRow("four characters") << "1.07" << false << 9999.0 << "99.99";
        QTest::newRow("letters") << "ab.cd" << false << 9999.0 << "99.99";
        QTest::newRow("no point") << "01x07" << false << 9999.0 << "99.99";
        QTest::newRow("blank digit") << "0 .07" << false << 9999.0 << "99.99";
        QTest::newRow("empty") << "" << false << 9999.0 << "99.99";
    }
    void revision()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        QFETCH(QString, formatted);
        double gotValue = -1;
        QString gotText;
        QCOMPARE(RadioState::parseRevision(text, gotValue, gotText), ok);
        QCOMPARE(gotValue, value);
        QCOMPARE(gotText, formatted);
    }

    void stripReadReply_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("result");
        // The echo "RV" and everything from the first ";" after the reply are dropped, and white
        // space is trimmed.
        QTest::newRow("plain") << "RV01.07;" << "01.07";
        QTest::newRow("stray semicolon") << ";RV01.07;" << "01.07";
        // One leading ";" is skipped, but two leave an empty result.
        QTest::newRow("two semicolons") << ";;RV01.07;" << "";
        // With no ";" the rest of the text is kept as it is, even when cut short.
        QTest::newRow("no semicolon") << "RV01.0" << "01.0";
        QTest::newRow("white space") << " RV01.07 ;" << "01.07";
        QTest::newRow("echo only") << "RV;" << "";
        QTest::newRow("empty") << "" << "";
        // Only the first reply is returned; the one after it is cut off at its ";".
        QTest::newRow("second reply cut") << "RV01.07;SN01234;" << "01.07";
    }
    void stripReadReply()
    {
        QFETCH(QString, reply);
        QFETCH(QString, result);
        QCOMPARE(RadioState::stripReadReply(reply, QStringLiteral("RV;")), result);
    }

    void identifyMarkers_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("status");
        // The markers are matched case-sensitively and anywhere in the text. The lower-case marker
        // means the boot loader and wins when both appear.
        QTest::newRow("main") << QByteArray("ZP4;") << "Main";
        QTest::newRow("boot loader") << QByteArray("zp4;") << "BootLoader";
        QTest::newRow("boot loader first") << QByteArray("zp4 ZP4") << "BootLoader";
        QTest::newRow("main inside text") << QByteArray(";xZP4y;") << "Main";
        QTest::newRow("other case") << QByteArray("Zp4;") << "Unknown";
        QTest::newRow("other radio") << QByteArray("XYZ;") << "Unknown";
        // An empty or unmatched reply gives "Unknown".
        QTest::newRow("empty") << QByteArray() << "Unknown";
    }
    void identifyMarkers()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, status);
        QCOMPARE(RadioState::classifyIdentifyReply(reply), status);
    }

    // The test radio's EEPROM model agrees with the program's codec.
    void fakeRadioBlockModel()
    {
        FakeRadio radio;
        QByteArray data;
        // The bytes i * 7 + 1 make each position of the block distinct.
        for (int i = 0; i < 32; ++i)
            data += char(i * 7 + 1);
        const QByteArray ew = FormatEWCommand(2, 0x40, 32, data);
        // A good write is answered with its echo: "EW", bank, address and count, without data or
        // checksum.
        QCOMPARE(radio.answer(ew), QByteArray("EW024020;"));
        QCOMPARE(radio.eeprom(2, 0x40), quint8(1));
        QCOMPARE(radio.eeprom(2, 0x5F), quint8(31 * 7 + 1));
        // Address 0x60 lies just past the 32 bytes from 0x40, so it keeps 0xFF.
        QCOMPARE(radio.eeprom(2, 0x60), quint8(0xFF));

        const QByteArray er = FormatERCommand(2, 0x40, 32);
        const QByteArray reply = radio.answer(er);
        QVERIFY(ParseResponse(2, 32, 0x40, er, reply));
        // The data digits start at index 8, after "ER" and the six digits of bank, address and
        // count. 64 digits are 32 bytes.
        QCOMPARE(QByteArray::fromHex(reply.mid(8, 64)), data);

        // A read of the untouched bank 0 returns 0xFF bytes with the check byte 00.
        QCOMPARE(radio.answer("ER000020E0;"), QByteArray("ER000020" + QByteArray(64, 'F') + "00;"));
        // Wrong checksum, wrong length, block past the bank's end: refused.
        QCOMPARE(radio.answer("ER000020E1;"), QByteArray("?;"));
        // The command carries two data digits more than its count of 1 allows.
        QCOMPARE(radio.answer("EW03F00141CB41;"), QByteArray("?;"));
        // Address F0 plus 20 hex bytes reaches 110 hex, past the bank's end.
        QCOMPARE(radio.answer(FormatERCommand(0, 0xF0, 0x20)), QByteArray("?;"));
        QCOMPARE(radio.eepromBank(2).mid(0x40, 32), data);

        // In boot-loader mode the radio answers the identification with the lower-case marker and
        // gives no answer to a block read.
        radio.setMode(FakeRadio::Mode::BootLoader);
        QCOMPARE(radio.answer("I;"), QByteArray("zp4;"));
        QVERIFY(radio.answer(er).isEmpty());
    }
};

QTEST_MAIN(TestCodec)
#include "tst_codec.moc"

// Macros 1 to 8 in the radio's EEPROM without a window: slot places, the
// bytes and commands of a send, the sixteen reads, decoding, characters and
// the one-byte commands of the byte-wise path.
#include "link/CommandExchange.h"
#include "link/PromIO.h"
#include "macros/MacroSlots.h"

#include <QtTest>

using namespace MacroSlots;

namespace {
// A slot of 128 bytes from its leading bytes, the rest filled with fill.
QByteArray Slot(const QByteArray &head, char fill = '\0')
{
    // Builds a slot image for DecodeSlot: the given head, then fill up to kSlotSize bytes. A
    // 14-byte head gains 114 bytes of fill.
    QByteArray slot = head;
    slot.append(kSlotSize - head.size(), fill);
    return slot;
}
} // namespace

// Calls the MacroSlots functions and the PromIO and SaveRestoreZP4Config helpers directly, with no
// radio or window involved.
class TestMacroSlots : public QObject {
    Q_OBJECT

private slots:
    // Each bank holds two 128-byte slots. Row r lies in bank 0x75 + r/2, at address 0 for even
    // rows and 128 for odd ones: macro 6 (row 5) is bank 0x77, address 128.
    void slotPlaces_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("bank");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("textByte5");
        QTest::newRow("macro 1") << 0 << 0x75 << 0 << 13;
        QTest::newRow("macro 2") << 1 << 0x75 << 128 << 141;
        QTest::newRow("macro 3") << 2 << 0x76 << 0 << 13;
        QTest::newRow("macro 6") << 5 << 0x77 << 128 << 141;
        QTest::newRow("macro 8") << 7 << 0x78 << 128 << 141;
    }
    void slotPlaces()
    {
        QFETCH(int, row);
        QFETCH(int, bank);
        QFETCH(int, address);
        QFETCH(int, textByte5);
        QCOMPARE(SlotOf(row), (Location{quint8(bank), quint8(address)}));
        // Text begins 8 bytes into the slot, after the 7-character caption and its terminator.
        // Macro 2's text byte 5 is 128 + 8 + 5 = 141, and text byte 119 is the slot's byte 127.
        QCOMPARE(TextByteOf(row, 5), (Location{quint8(bank), quint8(textByte5)}));
        // The last text byte is the slot's last byte.
        QCOMPARE(TextByteOf(row, 119).address, quint8(address + 127));
    }

    // Slot data is the caption, upper-cased and padded with blanks to 7 bytes, then 0x00, the
    // upper-cased text and a closing 0x00: "ABC"/"ab" takes 7 + 1 + 2 + 1 = 11 bytes. An over-long
    // field without blanks is cut (8 caption characters to 7, 120 text characters to 119). An
    // empty result means SlotData refused the row.
    void slotData_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("ABC/ab, upper-cased") << "ABC" << "ab" << QByteArray("ABC    \0AB\0", 11);
        QTest::newRow("empty text: 9 bytes") << "MACRO 1" << "" << QByteArray("MACRO 1\0\0", 9);
        QTest::newRow("7 characters unchanged") << "abcdefg" << "x" << QByteArray("ABCDEFG\0X\0", 10);
        QTest::newRow("leading blank kept") << " AB" << "" << QByteArray(" AB    \0\0", 9);
        // An empty caption becomes seven blanks, and a blanks-only text keeps its blanks, since
        // the text is not trimmed.
        QTest::newRow("blanks only") << "" << "  " << QByteArray("       \0  \0", 11);
        // Only a to z are upper-cased; digits and marks such as ";", "#" and "~" pass through
        // unchanged.
        QTest::newRow("not a-z untouched") << "1;#" << "fa;~" << QByteArray("1;#    \0FA;~\0", 13);
        QTest::newRow("8 characters: the first 7") << "ABCDEFGH" << "" << QByteArray("ABCDEFG\0\0", 9);
        QTest::newRow("120 characters: the first 119")
            << "A" << QString(120, QLatin1Char('x')) << (QByteArray("A      \0", 8) + QByteArray(119, 'X') + '\0');
        // Short once trimmed but too long whole: never past the slot.
        QTest::newRow("caption of 8 with blanks refused") << "a       " << "" << QByteArray();
        // "a" plus 119 blanks is 120 characters, one over, and is refused like the 8-character
        // caption above.
        QTest::newRow("text of 120 with blanks refused") << "A" << "a" + QString(119, QLatin1Char(' ')) << QByteArray();
        QTest::newRow("non-ASCII refused") << "A" << QStringLiteral("caf\u00e9") << QByteArray();
        // "ß" is refused rather than upper-cased to "SS", which would also change the length.
        QTest::newRow("sharp s refused, never SS") << QStringLiteral("\u00df") << "" << QByteArray();
        QTest::newRow("line break refused") << "A" << "FA;\nFB;" << QByteArray();
    }
    void slotData()
    {
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(QByteArray, data);
        QCOMPARE(SlotData(caption, text), data);
    }

    void slotDataNeverPassesItsSlot()
    {
        // The longest slot fills all 128 bytes; 119 characters of text with
        // trailing blanks beyond them are cut at 119 as the send takes them.
        const QByteArray full = SlotData(QStringLiteral("ABCDEFG"), QString(119, QLatin1Char('z')));
        // The largest slot is 8 caption bytes, 119 text characters and one terminator: 8 + 119 + 1
        // = 128, the last byte being 0x00.
        QCOMPARE(full.size(), kSlotSize);
        QCOMPARE(full.at(127), '\0');
        // 118 letters and 3 blanks make 121 characters. The text is cut to its first 119, so the
        // slot is still exactly 128 bytes.
        QCOMPARE(SlotData(QStringLiteral("A"), QString(118, QLatin1Char('z')) + QStringLiteral("   ")).size(), 128);
    }

    // WritePlan splits slot data into blocks of at most 64 bytes, starting at the slot's address.
    // 55 characters give 8 + 55 + 1 = 64 bytes in one block, and 56 give 65 bytes as 64 then 1.
    // Macro 2's full 128 bytes go to addresses 128 and 192.
    void writePlan_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("textLength");
        QTest::addColumn<QList<int>>("addresses");
        QTest::addColumn<QList<int>>("counts");
        QTest::newRow("55 characters: one command of 64") << 0 << 55 << QList<int>{0} << QList<int>{64};
        QTest::newRow("56 characters: 64 then 1") << 0 << 56 << QList<int>{0, 64} << QList<int>{64, 1};
        QTest::newRow("macro 2, 119 characters") << 1 << 119 << QList<int>{128, 192} << QList<int>{64, 64};
        QTest::newRow("macro 8, empty text") << 7 << 0 << QList<int>{128} << QList<int>{9};
    }
    void writePlan()
    {
        QFETCH(int, row);
        QFETCH(int, textLength);
        QFETCH(QList<int>, addresses);
        QFETCH(QList<int>, counts);
        const QByteArray data = SlotData(QStringLiteral("A"), QString(textLength, QLatin1Char('t')));
        // Joined in order, the blocks must give back the data exactly, each block in the row's
        // bank.
        const QList<Block> blocks = WritePlan(row, data);
        QCOMPARE(blocks.size(), addresses.size());
        QByteArray joined;
        for (int i = 0; i < blocks.size(); ++i) {
            QCOMPARE(blocks[i].bank, SlotOf(row).bank);
            QCOMPARE(int(blocks[i].address), addresses[i]);
            QCOMPARE(int(blocks[i].data.size()), counts[i]);
            joined += blocks[i].data;
        }
        QCOMPARE(joined, data);
        // Empty data, and 129 bytes (one over a slot), plan no writes at all.
        QVERIFY(WritePlan(row, QByteArray()).isEmpty());
        QVERIFY(WritePlan(row, QByteArray(129, 'x')).isEmpty());
    }

    void commandsOnTheWire()
    {
        // Macro 3 "ABC"/"ab" and its read-back.
        const QList<Block> blocks = WritePlan(2, SlotData(QStringLiteral("ABC"), QStringLiteral("ab")));
        // The 11 bytes of "ABC"/"ab" fit in one block.
        QCOMPARE(blocks.size(), 1);
        // The write gives "EW", bank 76, address 00, count 0B (11), the eleven data bytes in hex,
        // then two check digits. Row 1 after the fill has count 09, the 9 bytes of "MACRO 1" and
        // its two zeros.
        QCOMPARE(WriteCommand(blocks[0]), QByteArray("EW76000B4142432020202000414200B6;"));
        // The read-back asks for the same 11 bytes at the same place. Its check digits bring the
        // byte sum to zero modulo 256: 0x76 + 0x00 + 0x0B = 0x81, and 0x81 + 0x7F = 0x100.
        QCOMPARE(ReadBackCommand(blocks[0]), QByteArray("ER76000B7F;"));
        // An empty row 1 after the fill.
        QCOMPARE(WriteCommand(WritePlan(0, SlotData(QStringLiteral("MACRO 1"), QString()))[0]),
                 QByteArray("EW7500094D4143524F20310000BF;"));
    }

    void readPlan()
    {
        // A full read is sixteen commands of 0x40 = 64 bytes each, four per bank (addresses 0x00,
        // 0x40, 0x80, 0xC0) for banks 0x75 to 0x78, so each macro takes two.
        const QList<QByteArray> expected{
            "ER7500404B;", "ER7540400B;", "ER758040CB;", "ER75C0408B;", "ER7600404A;", "ER7640400A;",
            "ER768040CA;", "ER76C0408A;", "ER77004049;", "ER77404009;", "ER778040C9;", "ER77C04089;",
            "ER78004048;", "ER78404008;", "ER788040C8;", "ER78C04088;"};
        QList<QByteArray> commands;
        for (const Chunk &chunk : ReadPlan())
            commands << chunk.command;
        QCOMPARE(commands, expected);
        // ReadPlanOf(3) is macro 4's pair: the upper half of bank 0x76.
        QCOMPARE(ReadPlanOf(3).at(0).command, QByteArray("ER768040CA;"));
        QCOMPARE(ReadPlanOf(3).at(1).command, QByteArray("ER76C0408A;"));
        // Row 8 lies past the last macro and gets no reads.
        QVERIFY(ReadPlanOf(8).isEmpty());
    }

    void replyData_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("accepted");
        // Bank 0x75 beginning "ABC    \0AB\0", zeros after it.
        const QByteArray good = "ER750040" + QByteArray("4142432020202000414200") + QByteArray(53 * 2, '0') + "82;";
        QTest::newRow("good") << good << true;
        // The echoed "ER" may be in lower case.
        QTest::newRow("lower-case echo") << QByteArray(good).replace(0, 2, "er") << true;
        QByteArray badSum = good;
        // The check digits 82 become 83, one off.
        badSum[badSum.size() - 2] = '3';
        QTest::newRow("checksum one off") << badSum << false;
        QByteArray badDigit = good;
        // Index 20 falls among the data's hex digits, after the 8-character echo.
        badDigit[20] = 'G';
        QTest::newRow("not a hex digit") << badDigit << false;
        // Dropping "82;" and closing with ";" leaves a reply without its check digits.
        QTest::newRow("short") << good.left(good.size() - 3) + ";" << false;
        QTest::newRow("empty (no reply)") << QByteArray() << false;
        // Characters 4 and 5 are the echoed address; 0x40 is not the chunk's address 0x00.
        QTest::newRow("other address") << QByteArray(good).replace(4, 2, "40") << false;
    }
    void replyData()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, accepted);
        // A chunk of the read plan, checked as every "ER" reply is.
        const Chunk chunk = ReadPlan().first();
        // The reply is checked against the chunk's bank, address, count and command. The result
        // holds the data bytes, or nothing when any check fails.
        const std::optional<QByteArray> data =
            SaveRestoreZP4Config::ERReplyData(chunk.bank, chunk.address, chunk.count, chunk.command, reply);
        QCOMPARE(data.has_value(), accepted);
        if (accepted) {
            QCOMPARE(data->size(), 64);
            // The reply's 64 bytes, padded to a slot, decode as caption "ABC" and text "AB".
            QCOMPARE(DecodeSlot(Slot(*data)), (Macro{QStringLiteral("ABC"), QStringLiteral("AB")}));
        }
    }

    // Captions come from bytes 0 to 6 and text from byte 8, each ending at 0x00 or 0xFF. Trailing
    // blanks are trimmed from the caption only.
    void decodeSlot_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("caption trimmed, text not") << Slot(QByteArray("AB     \0 cq ;\0", 14)) << "AB" << " cq ;";
        QTest::newRow("erased slot") << QByteArray(128, '\xFF') << "" << "";
        // The caption stops at its 0xFF, so the five Zs in bytes 3 to 7 are never read; the text
        // stops at its own 0xFF, before "QQ".
        QTest::newRow("0xFF ends each field") << Slot(QByteArray("AB\xFF", 3) + QByteArray(5, 'Z') + "TX\xFFQQ") << "AB"
                                             << "TX";
        // 8 + 120 = 128 bytes with no terminator: the text runs to the slot's end.
        QTest::newRow("no terminator: 120 characters")
            << (QByteArray("ABCDEFG\0", 8) + QByteArray(120, 'k')) << "ABCDEFG" << QString(120, QLatin1Char('k'));
        // Byte 7 holds "H" where the caption's terminator belongs, so it is dropped: caption
        // "ABCDEFG", text from byte 8.
        QTest::newRow("caption without its 0x00: 7 characters")
            << Slot(QByteArray("ABCDEFGH", 8) + "T") << "ABCDEFG" << "T";
        // "\n", "\r" and 0x80 each decode as one "?".
        QTest::newRow("control and high bytes show as ?")
            << Slot(QByteArray("A\nB    \0F\rA\x80;", 13)) << "A?B" << "F?A?;";
    }
    void decodeSlot()
    {
        QFETCH(QByteArray, slot);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QCOMPARE(DecodeSlot(slot), (Macro{caption, text}));
    }

    void characters_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("stripped");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("storable");
        QTest::newRow("plain") << "fa;" << "fa;" << "FA;" << true;
        QTest::newRow("trailing blanks go, leading stay") << " abc  " << " abc  " << " ABC" << true;
        QTest::newRow("blanks only") << "   " << "   " << "" << true;
        QTest::newRow("line breaks") << "FA;\r\nFB;" << "FA;FB;" << "FA;\r\nFB;" << false;
        QTest::newRow("tab and escape") << "a\tb\x1b" << "ab" << "A\tB\x1B" << false;
        QTest::newRow("unicode separators") << QStringLiteral("a\u2028b\u0085") << "ab" << QStringLiteral("A\u2028B\u0085")
                                           << false;
        QTest::newRow("non-ASCII kept, not upper-cased") << QStringLiteral("\u00e9\u00df") << QStringLiteral("\u00e9\u00df")
                                                        << QStringLiteral("\u00e9\u00df") << false;
        QTest::newRow("DEL") << "a\x7f" << "a" << "A\x7F" << false;
    }
    void characters()
    {
        QFETCH(QString, input);
        QFETCH(QString, stripped);
        QFETCH(QString, label);
        QFETCH(bool, storable);
        QCOMPARE(StripControls(input), stripped);
        QCOMPARE(UpcaseCaption(input), label);
        QCOMPARE(IsStorable(input), storable);
        // AsciiUpper keeps the length: "ß" stays one character.
        QCOMPARE(AsciiUpper(input).size(), input.size());
    }

    void fillCaptions()
    {
        // FillCaption takes a zero-based row, so row 0 gives "Macro 1". Upper-cased, it gives the
        // "MACRO n" seen after a send's fill.
        QCOMPARE(FillCaption(0), QStringLiteral("Macro 1"));
        QCOMPARE(FillCaption(7), QStringLiteral("Macro 8"));
        QCOMPARE(UpcaseCaption(FillCaption(4)), QStringLiteral("MACRO 5"));
    }

    void messages()
    {
        // One number reads "Macro n". Two are joined by "and"; three or more take commas, with
        // "and" before the last.
        QCOMPARE(MacroNames({3}), QStringLiteral("Macro 3"));
        QCOMPARE(MacroNames({3, 4}), QStringLiteral("Macros 3 and 4"));
        QCOMPARE(MacroNames({1, 5, 8}), QStringLiteral("Macros 1, 5 and 8"));
        QCOMPARE(ReadFailureMessage({3, 4}),
                 QStringLiteral("Macro Read Error!\n\nMacros 3 and 4 could not be read from the ZP4; their rows were "
                                "left as they were."));
        // Judged by the texts produced, the four lists are: macros not written, macros that read
        // back otherwise, macros sent but not read back, and writes the radio refused. Each
        // non-empty list adds its paragraph, with refusals first.
        QCOMPARE(WriteProblemsMessage({{2}, {}, {}, {}}),
                 QStringLiteral("Macro Write Error!\n\nMacro 2 was not written to the ZP4."));
        // A send's box says of each macro what is known: that its slot reads
        // back otherwise (it may be incomplete), or that it could not be
        // checked; never that it was not written when it was sent.
        QCOMPARE(WriteProblemsMessage({{}, {3}, {}, {}}),
                 QStringLiteral("Macro Write Error!\n\nMacro 3 in the ZP4 does not match what was sent and may be "
                                "incomplete. Send the macros again."));
        QCOMPARE(WriteProblemsMessage({{}, {}, {5, 6}, {}}),
                 QStringLiteral("Macro Write Error!\n\nMacros 5 and 6 were sent but could not be read back from the "
                                "ZP4, so they could not be checked. Send the macros again to be sure."));
        QCOMPARE(WriteProblemsMessage({{}, {1, 2}, {7}, {}}),
                 QStringLiteral("Macro Write Error!\n\nMacros 1 and 2 in the ZP4 do not match what was sent and may "
                                "be incomplete. Send the macros again.\n\nMacro 7 was sent but could not be read back "
                                "from the ZP4, so it could not be checked. Send the macros again to be sure."));
        // A write the radio refused ("?;") is said to be refused, besides
        // what the slot reads back as.
        QCOMPARE(WriteProblemsMessage({{}, {3}, {}, {3}}),
                 QStringLiteral("Macro Write Error!\n\nThe ZP4 refused the write of Macro 3.\n\nMacro 3 in the ZP4 "
                                "does not match what was sent and may be incomplete. Send the macros again."));
        // One refusal reads "the write of Macro 3"; two read "the writes of Macros 1 and 2".
        QCOMPARE(WriteProblemsMessage({{}, {1}, {2}, {1, 2}}),
                 QStringLiteral("Macro Write Error!\n\nThe ZP4 refused the writes of Macros 1 and 2.\n\nMacro 1 in "
                                "the ZP4 does not match what was sent and may be incomplete. Send the macros again."
                                "\n\nMacro 2 was sent but could not be read back from the ZP4, so it could not be "
                                "checked. Send the macros again to be sure."));
    }

    // What a slot's read-back says: a block that reads back otherwise
    // outweighs one that could not be read.
    void readBackDecides_data()
    {
        // Each entry is what one block read back. An empty entry is a block that could not be
        // read, and a missing entry counts as unread.
        QTest::addColumn<QList<QByteArray>>("readBack");
        QTest::addColumn<int>("check");
        QTest::newRow("both as sent") << QList<QByteArray>{"AB", "C"} << int(SlotCheck::Written);
        QTest::newRow("second differs") << QList<QByteArray>{"AB", "D"} << int(SlotCheck::Differs);
        QTest::newRow("first differs") << QList<QByteArray>{"AX", "C"} << int(SlotCheck::Differs);
        QTest::newRow("second unread") << QList<QByteArray>{"AB", ""} << int(SlotCheck::Unchecked);
        // A differing second block makes the slot Differs, even though the first block was not
        // read.
        QTest::newRow("first unread, second differs") << QList<QByteArray>{"", "D"} << int(SlotCheck::Differs);
        QTest::newRow("read-back stopped after the first") << QList<QByteArray>{"AB"} << int(SlotCheck::Unchecked);
    }
    void readBackDecides()
    {
        QFETCH(QList<QByteArray>, readBack);
        QFETCH(int, check);
        const QList<Block> blocks{{0x75, 0, "AB"}, {0x75, 64, "C"}};
        QCOMPARE(int(CheckReadBack(blocks, readBack)), check);
    }

    // The byte-wise path uses PromIO's one-byte commands: every byte of
    // every macro's text has one.
    void byteCommands()
    {
        // Each one-byte command gives bank, address and value as three decimal digits each: bank
        // 117 is 0x75, address 8, value 65.
        QCOMPARE(PromIO::FormatWriteByteCommand(117, 8, 65), QByteArray("LDPW117.008.065;"));
        QCOMPARE(PromIO::FormatReadByteCommand(117, 8), QByteArray("LDPR117.008;"));
        QCOMPARE(PromIO::FormatReadByteResponse(117, 8, 65), QByteArray("LDPR117.008.065;"));
        QCOMPARE(PromIO::FormatReadByteCommand(120, 255), QByteArray("LDPR120.255;"));
        // Every text position from 0 through kTextLength of every macro must have a bank and
        // address the one-byte commands can express.
        for (int row = 0; row < kMacros; ++row)
            for (int c = 0; c <= kTextLength; ++c) {
                const Location at = TextByteOf(row, c);
                QVERIFY(!PromIO::FormatReadByteCommand(at.bank, at.address).isEmpty());
                QVERIFY(!PromIO::FormatWriteByteCommand(at.bank, at.address, 0).isEmpty());
            }
    }

    void parseReadByte_data()
    {
        QTest::addColumn<QByteArray>("reply");
        // value -1 marks a refused reply.
        QTest::addColumn<int>("value");   // -1: refused
        QTest::newRow("good") << QByteArray("LDPR117.008.065;") << 65;
        QTest::newRow("lower case") << QByteArray("ldpr117.008.255;") << 255;
        // 256 does not fit in a byte and is refused.
        QTest::newRow("256") << QByteArray("LDPR117.008.256;") << -1;
        QTest::newRow("other address") << QByteArray("LDPR117.009.065;") << -1;
        QTest::newRow("no dot") << QByteArray("LDPR117.008,065;") << -1;
        QTest::newRow("not digits") << QByteArray("LDPR117.008.0x5;") << -1;
        QTest::newRow("no final ;") << QByteArray("LDPR117.008.065:") << -1;
        // Each number needs three digits, so "65" is refused.
        QTest::newRow("short") << QByteArray("LDPR117.008.65;") << -1;
        QTest::newRow("empty") << QByteArray() << -1;
    }
    void parseReadByte()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, value);
        // Starts at 7, so a refused reply is seen to leave the byte untouched.
        quint8 byte = 7;
        QCOMPARE(PromIO::ParseReadResponse("LDPR117.008;", reply, &byte), value >= 0);
        QCOMPARE(int(byte), value >= 0 ? value : 7);
    }
};

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestMacroSlots)
#include "tst_macroslots.moc"

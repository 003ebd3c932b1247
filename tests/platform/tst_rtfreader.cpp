/*
 * Exercises RtfReader::read, which fills a QTextDocument from RTF or plain bytes and returns a
 * Result whose wasRtf, truncated and tooLong flags several tests inspect. Small inline inputs
 * check text extraction, character and paragraph formats and code-page decoding. The licence file
 * from the source tree checks a real document, and then every cut of it. The remaining cases push
 * the reader's published limits (maxGroupDepth, maxInputBytes, maxTextCost, maxUnbrokenRun,
 * maxFontPoints) with deep, huge, tall, hostile and random input. They check that each read
 * returns, stays within the caps and, when over budget, leaves the document empty.
 */
#include "platform/RtfReader.h"
#include "support/HangGuard.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <algorithm>

namespace {

// Reads into a throwaway document and returns only its plain text, so formats and the Result flags
// play no part; the text data rows are checked through this.
QString plain(const QByteArray &rtf)
{
    QTextDocument doc;
    RtfReader::read(rtf, &doc);
    return doc.toPlainText();
}

// The character format of the first character of `needle` in the document.
QTextCharFormat formatAt(QTextDocument &doc, const QString &needle)
{
    // A needle that is not found yields a default QTextCharFormat, so the property checks below
    // then compare against default values.
    QTextCursor found = doc.find(needle);
    if (found.isNull())
        return QTextCharFormat();
    QTextCursor c(&doc);
    // QTextCursor::charFormat gives the format of the character before the cursor, so the position
    // is moved one past the match start to read the needle's first character.
    c.setPosition(found.selectionStart() + 1);
    return c.charFormat();
}

QByteArray licence()
{
    // The path comes from a compile-time source directory macro. When the file cannot be opened an
    // empty array is returned; shippedLicence rejects that, and the cut loop in
    // truncatedInputNeverFails then runs no times.
    QFile f(QStringLiteral(ZP4_SOURCE_DIR "/Help/License.rtf"));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

} // namespace

// Each private slot is one test; a slot named X_data supplies the rows that QFETCH reads in X.
class TestRtfReader : public QObject {
    Q_OBJECT
private slots:
    void text_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("expected");
        QTest::newRow("paragraphs") << QByteArray("{\\rtf1 Hello\\par World}") << QStringLiteral("Hello\nWorld");
        // A final \par adds no empty last paragraph: the result is "One\nTwo", not "One\nTwo\n".
        QTest::newRow("trailing par dropped") << QByteArray("{\\rtf1 One\\par Two\\par}") << QStringLiteral("One\nTwo");
        QTest::newRow("line break") << QByteArray("{\\rtf1 a\\line b}") << QStringLiteral("a\nb");
        QTest::newRow("tab") << QByteArray("{\\rtf1 a\\tab b}") << QStringLiteral("a\tb");
        QTest::newRow("escaped symbols") << QByteArray("{\\rtf1 \\{x\\} \\\\ y}") << QStringLiteral("{x} \\ y");
        // Hex escapes go through the cp1252 table, so \'80 becomes the euro sign and \'93 and \'94
        // become curly double quotes.
        QTest::newRow("cp1252 hex") << QByteArray("{\\rtf1 caf\\'e9 \\'80 \\'93q\\'94}")
                                    << QStringLiteral(u"caf\u00e9 \u20ac \u201cq\u201d");
        // A raw byte above 0x7F in the text is taken as one single-byte code-page character, not
        // as the start of a UTF-8 sequence.
        QTest::newRow("raw high byte") << QByteArray("{\\rtf1 na\xefve}") << QStringLiteral(u"na\u00efve");
        QTest::newRow("unicode with stand-in") << QByteArray("{\\rtf1 a\\u8212?b}") << QStringLiteral(u"a\u2014b");
        QTest::newRow("unicode uc2") << QByteArray("{\\rtf1\\uc2 a\\u8364\\'80\\'80b}") << QStringLiteral(u"a\u20acb");
        // RTF writes code units above 32767 as negative numbers: -4064 + 65536 = 61472.
        QTest::newRow("unicode negative") << QByteArray("{\\rtf1 \\u-4064?}") << QString(QChar(char16_t(61472)));
        QTest::newRow("uc0") << QByteArray("{\\rtf1\\uc0 \\u233 x}") << QStringLiteral(u"\u00e9x");
        QTest::newRow("named characters")
            << QByteArray("{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote\\~}")
            << QStringLiteral(u"\u2014\u2013\u2022\u2018\u2019\u201c\u201d ");
        // A group opened with \* and an unknown word is dropped together with all the groups
        // nested inside it.
        QTest::newRow("ignorable destination") << QByteArray("{\\rtf1 {\\*\\secret hidden {deep}}shown}")
                                               << QStringLiteral("shown");
        QTest::newRow("tables and info skipped")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times;}}{\\colortbl;\\red255\\green0\\blue0;}"
                          "{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}{\\pict\\pngblip 89504e47}body}")
            << QStringLiteral("body");
        // Only the \fldrslt text is shown; the \fldinst instruction is dropped.
        QTest::newRow("field result only")
            << QByteArray("{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt the page}}.}")
            << QStringLiteral("see the page.");
        // \bin4 takes the next four bytes raw, so the braces and backslash among them neither open
        // nor close groups.
        QTest::newRow("binary skipped") << QByteArray("{\\rtf1 a{\\*\\blob\\bin4 {}\\x}b}") << QStringLiteral("ab");
        // Outside an ignored group too, the three bytes after \bin3 are skipped as data, not read
        // as group ends.
        QTest::newRow("binary in text") << QByteArray("{\\rtf1 a\\bin3 }}}b}") << QStringLiteral("ab");
        QTest::newRow("unknown words") << QByteArray("{\\rtf1\\foobar12\\zz-3 text\\qwerty}") << QStringLiteral("text");
        // Bare CR and LF are ignored, but a backslash followed by a line ending counts as a
        // paragraph mark, giving "ab\nc".
        QTest::newRow("crlf ignored") << QByteArray("{\\rtf1 a\r\nb\\\r\nc}") << QStringLiteral("ab\nc");
        QTest::newRow("stray closing braces") << QByteArray("{\\rtf1 a}}}b}") << QStringLiteral("ab");
        QTest::newRow("unclosed groups") << QByteArray("{\\rtf1 a{\\b b{\\i c") << QStringLiteral("abc");
        // Input that does not start as RTF is shown as it is, with its markup and newlines intact.
        QTest::newRow("not rtf") << QByteArray("plain <b>text</b>\nline") << QStringLiteral("plain <b>text</b>\nline");
        QTest::newRow("empty") << QByteArray() << QString();
        // A leading byte-order mark and whitespace before the opening brace are passed over.
        QTest::newRow("leading blanks and bom") << QByteArray("\xEF\xBB\xBF \n{\\rtf1 ok}") << QStringLiteral("ok");
    }
    void text()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, expected);
        QCOMPARE(plain(rtf), expected);
    }

    void characterFormats()
    {
        QTextDocument doc;
        // One document covers each character property. The font table gives \f1 its family; in the
        // colour table, index 2 is the colour checked below, because index 0 is the empty entry
        // before the first semicolon.
        RtfReader::read("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fmodern Courier New;}}"
                        "{\\colortbl;\\red0\\green0\\blue0;\\red200\\green10\\blue20;}"
                        "N {\\b B} {\\i I} {\\ul U\\ulnone n} {\\strike S} {\\fs40 L} {\\f1 M} {\\cf2 C} "
                        "x{\\super 2} y{\\sub 3} \\b on\\b0 off {\\b\\i\\plain P}}",
                        &doc);
        QCOMPARE(doc.toPlainText(), QStringLiteral("N B I Un S L M C x2 y3 onoff P"));
        QCOMPARE(formatAt(doc, "N").fontWeight(), int(QFont::Normal));
        // 12 pt is the size of text that has no \fs at all.
        QCOMPARE(formatAt(doc, "N").fontPointSize(), 12.0);
        QCOMPARE(formatAt(doc, "B").fontWeight(), int(QFont::Bold));
        QVERIFY(formatAt(doc, "I").fontItalic());
        QVERIFY(formatAt(doc, "U").fontUnderline());
        QVERIFY(!formatAt(doc, "n").fontUnderline());
        QVERIFY(formatAt(doc, "S").fontStrikeOut());
        // \fs counts half points: \fs40 gives 20 pt.
        QCOMPARE(formatAt(doc, "L").fontPointSize(), 20.0);
        QCOMPARE(formatAt(doc, "M").fontFamilies().toStringList(), QStringList{"Courier New"});
        QCOMPARE(formatAt(doc, "C").foreground().color(), QColor(200, 10, 20));
        QCOMPARE(formatAt(doc, "2").verticalAlignment(), QTextCharFormat::AlignSuperScript);
        QCOMPARE(formatAt(doc, "3").verticalAlignment(), QTextCharFormat::AlignSubScript);
        QCOMPARE(formatAt(doc, "on").fontWeight(), int(QFont::Bold));
        QCOMPARE(formatAt(doc, "off").fontWeight(), int(QFont::Normal));
        // \plain clears the bold and italic set earlier in the same group.
        QCOMPARE(formatAt(doc, "P").fontWeight(), int(QFont::Normal));
        QVERIFY(!formatAt(doc, "P").fontItalic());
        // Closing a group gives back the formatting from before it.
        QCOMPARE(formatAt(doc, " x").fontWeight(), int(QFont::Normal));
    }

    void paragraphFormats()
    {
        QTextDocument doc;
        RtfReader::read("{\\rtf1\\pard\\qc Title\\par\\pard\\qj\\li720\\ri360\\fi-180\\sb150\\sa300 Body\\par"
                        "\\pard Left\\par\\qr Right}",
                        &doc);
        // Three \par marks split four blocks; there is no trailing \par, so no fifth block
        // appears.
        QCOMPARE(doc.blockCount(), 4);
        const QTextBlockFormat title = doc.findBlockByNumber(0).blockFormat();
        const QTextBlockFormat body = doc.findBlockByNumber(1).blockFormat();
        QCOMPARE(title.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(body.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
        // Indents and spacing are given in twips and come out in pixels at 15 twips each: \li720
        // gives 48, \ri360 24, \fi-180 -12, \sb150 10 and \sa300 20.
        QCOMPARE(body.leftMargin(), 48.0);
        QCOMPARE(body.rightMargin(), 24.0);
        QCOMPARE(body.textIndent(), -12.0);
        QCOMPARE(body.topMargin(), 10.0);
        QCOMPARE(body.bottomMargin(), 20.0);
        // \pard resets the alignment, so "Left" does not inherit the justification of the
        // paragraph before it.
        QCOMPARE(doc.findBlockByNumber(2).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        // \qr without \pard still sets the alignment of the paragraph it appears in.
        QCOMPARE(doc.findBlockByNumber(3).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QCOMPARE(doc.findBlockByNumber(3).text(), QStringLiteral("Right"));
    }

    void shippedLicence()
    {
        const QByteArray rtf = licence();
        QVERIFY(!rtf.isEmpty());
        QTextDocument doc;
        const RtfReader::Result r = RtfReader::read(rtf, &doc);
        // The real file must be recognised as RTF and fit under maxInputBytes.
        QVERIFY(r.wasRtf);
        QVERIFY(!r.truncated);
        const QString text = doc.toPlainText();
        QVERIFY(text.startsWith(QStringLiteral("ZP4 Utility Software License Agreement\n")));
        QVERIFY(doc.blockCount() >= 15);
        // No table, generator or info text leaks into the document.
        for (const char *leak : {"Helvetica", "Courier", "generator", "project;", "\\", "{", "}"})
            QVERIFY2(!text.contains(QLatin1String(leak)), leak);
        // Quotes and apostrophes in the file must come out as typographic characters.
        QVERIFY(text.contains(QStringLiteral(u"(\u201cthe User\u201d)")));
        QVERIFY(text.contains(QStringLiteral(u"radio\u2019s memory")));
        QVERIFY(text.contains(QStringLiteral(u"Copyright \u00a9 2025")));
        QCOMPARE(formatAt(doc, "ZP4 Utility Software").fontWeight(), int(QFont::Bold));
        QCOMPARE(formatAt(doc, "ZP4 Utility Software").fontPointSize(), 16.0);
        QVERIFY(formatAt(doc, "Version 1.25").fontItalic());
        QVERIFY(formatAt(doc, "If you do not agree").fontUnderline());
        QCOMPARE(formatAt(doc, "1. Grant").fontWeight(), int(QFont::Bold));
        QCOMPARE(formatAt(doc, "You may install").fontWeight(), int(QFont::Normal));
        // Alignment is read from the block that holds the match, so body paragraphs must be
        // justified.
        QCOMPARE(doc.find("You may install").block().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignJustify);
    }

    void truncatedInputNeverFails()
    {
        const QByteArray rtf = licence();
        QTextDocument full;
        RtfReader::read(rtf, &full);
        const QString fullText = full.toPlainText();
        // Every cut of the licence shows a prefix of the full text (allowing for the
        // last paragraph mark or escape the cut fell into).
        for (qsizetype cut = 0; cut < rtf.size(); cut += 37) {
            QTextDocument doc;
            // rtf.left(cut) can end mid-word, mid-escape or inside open groups, which the reader
            // closes implicitly.
            RtfReader::read(rtf.left(cut), &doc);
            QString text = doc.toPlainText();
            // Cuts under five bytes are not checked: they are shorter than the five bytes of
            // "{\rtf".
            if (cut >= 5) {
                // The last two characters are dropped before comparing, since a cut can leave a
                // paragraph break or a partly read escape that the full text shows differently.
                const QString shown = text.left(std::max<qsizetype>(0, text.size() - 2));
                QVERIFY2(fullText.startsWith(shown), qPrintable(QString::number(cut)));
            }
        }
    }

    void deepNestingIsBounded()
    {
        QElapsedTimer timer;
        timer.start();
        const int depth = 20000;   // deep, and within the text the reader lets through
        // 20000 nested bold groups of one x each, then all closed: the text is 20000 x's and
        // "end", 20003 characters once the break marks are removed.
        QByteArray rtf("{\\rtf1 ");
        for (int k = 0; k < depth; ++k)
            rtf += "{\\b x";
        for (int k = 0; k < depth; ++k)
            rtf += "}";
        rtf += "end}";
        QTextDocument doc;
        RtfReader::read(rtf, &doc);
        // (the one long word gets its invisible break opportunities)
        const QString text = doc.toPlainText().remove(QChar(0x200B));
        QCOMPARE(text.size(), depth + 3);
        QVERIFY(text.endsWith(QStringLiteral("xend")));
        // After every group closed the formatting is the outer one again.
        QCOMPARE(formatAt(doc, "end").fontWeight(), int(QFont::Normal));
        // Groups nested deeper than the cap share the deepest kept state, and
        // the count of closing braces still matches.
        QTextDocument doc2;
        QByteArray rtf2("{\\rtf1 ");
        // The extra depth is counted from RtfReader::maxGroupDepth, so the case stays 50 groups
        // past the cap whatever the cap is.
        for (int k = 0; k < RtfReader::maxGroupDepth + 50; ++k)
            rtf2 += "{";
        rtf2 += "\\i deep";
        for (int k = 0; k < RtfReader::maxGroupDepth + 50; ++k)
            rtf2 += "}";
        rtf2 += "flat}";
        RtfReader::read(rtf2, &doc2);
        QCOMPARE(doc2.toPlainText(), QStringLiteral("deepflat"));
        QVERIFY(formatAt(doc2, "deep").fontItalic());
        QVERIFY(!formatAt(doc2, "flat").fontItalic());
        // One timer spans both reads; the 20-second bound catches work that grows out of hand with
        // depth.
        QVERIFY2(timer.elapsed() < 20000, "nesting took too long");
    }

    void oversizedInputIsCut()
    {
        QByteArray rtf("{\\rtf1 ");
        // 1000 bytes past maxInputBytes makes the reader cut the input.
        rtf += QByteArray(RtfReader::maxInputBytes + 1000, 'a');
        rtf += "}";
        QTextDocument doc;
        const RtfReader::Result r = RtfReader::read(rtf, &doc);
        QVERIFY(r.wasRtf);
        QVERIFY(r.truncated);
        // Far more text than the viewer lays out quickly: nothing is shown.
        QVERIFY(r.tooLong);
        QVERIFY(doc.isEmpty());
    }

    // Font sizes stay within what a document sensibly uses.
    void fontSizesAreBounded_data()
    {
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<double>("points");
        // \fs800 would be 400 pt and is capped at 72; \fs145 is 72.5 and is capped to 72 as well.
        QTest::newRow("\\fs800") << QByteArray("\\fs800 ") << 72.0;
        QTest::newRow("\\fs145") << QByteArray("\\fs145 ") << 72.0;
        QTest::newRow("\\fs144") << QByteArray("\\fs144 ") << 72.0;
        QTest::newRow("\\fs20") << QByteArray("\\fs20 ") << 10.0;
        // \fs0 would be 0 pt; it is raised to the lower bound of 1 pt.
        QTest::newRow("\\fs0") << QByteArray("\\fs0 ") << 1.0;
    }
    void fontSizesAreBounded()
    {
        QFETCH(QByteArray, word);
        QFETCH(double, points);
        QTextDocument doc;
        // The word ends in a space, so N is read as text and not as part of the parameter.
        RtfReader::read("{\\rtf1 " + word + "N}", &doc);
        QCOMPARE(formatAt(doc, "N").fontPointSize(), points);
    }

    // A word longer than the layout can wrap cheaply gets invisible break
    // opportunities; its letters stay as they were.
    void longWordsCanWrap_data()
    {
        QTest::addColumn<bool>("rtf");
        QTest::newRow("RTF") << true;
        QTest::newRow("plain text") << false;
    }
    void longWordsCanWrap()
    {
        QFETCH(bool, rtf);
        const QByteArray word(1000, 'a');
        QTextDocument doc;
        // The same long word goes once through the RTF path and once through the plain-text path.
        const RtfReader::Result r = RtfReader::read(rtf ? "{\\rtf1 x " + word + " y}" : "x " + word + " y", &doc);
        QVERIFY(!r.tooLong);
        const QString text = doc.toPlainText();
        // Removing every U+200B gives back the input exactly, so the break marks are the only
        // change.
        QCOMPARE(QString(text).remove(QChar(0x200B)), QStringLiteral("x ") + QString::fromLatin1(word) + QStringLiteral(" y"));
        int run = 0, longest = 0;
        for (const QChar c : text) {
            // A run counts characters since the last break mark or space. The longest run must
            // equal maxUnbrokenRun, so marks are spaced exactly that far apart and no closer.
            run = (c == QChar(0x200B) || c.isSpace()) ? 0 : run + 1;
            longest = std::max(longest, run);
        }
        QCOMPARE(longest, RtfReader::maxUnbrokenRun);
        // Normal words are left alone.
        RtfReader::read("{\\rtf1 The Licensee agrees.}", &doc);
        QCOMPARE(doc.toPlainText(), QStringLiteral("The Licensee agrees."));
    }

    // What costs layout time is counted: characters, paragraphs and changes
    // of format. A document over the budget is not shown at all.
    void textBudget_data()
    {
        QTest::addColumn<QByteArray>("piece");
        QTest::addColumn<int>("cost");   // of one piece
        // "word " is five characters, each costing one.
        QTest::newRow("words") << QByteArray("word ") << 5;
        QTest::newRow("paragraphs") << QByteArray("\\par ") << int(RtfReader::textCostPerBreak);
        // Each piece has four characters and two format changes, \b and \b0; each change costs as
        // much as a break.
        QTest::newRow("format changes") << QByteArray("\\b a \\b0 a ") << 4 + 2 * int(RtfReader::textCostPerBreak);
    }
    void textBudget()
    {
        QFETCH(QByteArray, piece);
        QFETCH(int, cost);
        // fits stays two pieces under the budget and fits + 4 goes over it. Both sides of the
        // limit are tested, with a small margin for the "{\rtf1 " header and the closing brace.
        const int fits = int(RtfReader::maxTextCost / cost) - 2;
        for (int count : {fits, fits + 4}) {
            QByteArray rtf("{\\rtf1 ");
            for (int i = 0; i < count; ++i)
                rtf += piece;
            rtf += "}";
            QTextDocument doc;
            const RtfReader::Result r = RtfReader::read(rtf, &doc);
            // Over the budget the Result is tooLong and the document stays empty; under it,
            // neither holds.
            QCOMPARE(r.tooLong, count > fits);
            QCOMPARE(doc.isEmpty(), count > fits);
        }
        // Plain text counts its characters and lines alike.
        QTextDocument plain;
        const QByteArray line("word\n");   // 4 characters and a line break
        const qsizetype perLine = 4 + RtfReader::textCostPerBreak;
        // One line fewer than the budget allows passes; one more is refused, and that refusal
        // leaves plain empty even though it held text from the read before.
        QVERIFY(!RtfReader::read(line.repeated(RtfReader::maxTextCost / perLine - 1), &plain).tooLong);
        QVERIFY(RtfReader::read(line.repeated(RtfReader::maxTextCost / perLine + 1), &plain).tooLong);
        QVERIFY(plain.isEmpty());
    }

    // However narrow the window is made, what the reader shows lays out: the
    // layout stalls for good once a document nears 2^23 pixels in height.
    // Each kind of tall content grows until the reader refuses it; every
    // document that it still shows is laid out one pixel wide, where each
    // character wraps onto a line of its own.
    void tallDocuments_data()
    {
        QTest::addColumn<QByteArray>("piece");
        // 31680 twips is 2112 pixels at 15 twips each, added before or after each paragraph.
        QTest::newRow("spacing before and after") << QByteArray("\\pard\\sb31680\\sa31680 W\\par ");
        QTest::newRow("spacing before") << QByteArray("\\pard\\sb31680 W\\par ");
        QTest::newRow("spacing after") << QByteArray("\\pard\\sa31680 W\\par ");
        // \fs144 is the largest size kept (72 pt), so each empty paragraph is as tall as a
        // paragraph can be.
        QTest::newRow("empty paragraphs, largest font") << QByteArray("\\fs144\\par ");
        QTest::newRow("line breaks, largest font") << QByteArray("\\fs144\\line ");
        QTest::newRow("letters, largest font") << QByteArray("\\fs144 WWWW ");
        // Indents of 2112 pixels on each side leave no width, so each letter needs its own line.
        QTest::newRow("indented to nothing") << QByteArray("\\pard\\li31680\\ri31680\\fs144 WWWW\\par ");
        // \sl with \slmult0 sets an exact line height in twips.
        QTest::newRow("line spacing") << QByteArray("\\pard\\sl31680\\slmult0 W\\par ");
    }
    void tallDocuments()
    {
        QFETCH(QByteArray, piece);
        bool refused = false;
        // Piece counts double from 16 up to 65536. The first refused count ends the loop, and 16
        // pieces must never be refused.
        for (int count = 16; count <= 1 << 16; count *= 2) {
            QTextDocument doc;
            refused = RtfReader::read("{\\rtf1 " + piece.repeated(count) + "}", &doc).tooLong;
            QVERIFY2(!refused || count > 16, "a short document is refused");
            QCOMPARE(doc.isEmpty(), refused);
            if (refused)
                break;
            const std::string what = std::string(QTest::currentDataTag()) + ": laying out " + std::to_string(count);
            HangGuard guard(what);
            // A width of 1 wraps every character, the tallest layout the document can take; its
            // height must stay below 2^23 = 8388608 pixels.
            doc.setTextWidth(1);
            const qreal height = doc.size().height();
            QVERIFY2(height < 1 << 23, qPrintable(QStringLiteral("%1 pieces: %2 px").arg(count).arg(height)));
        }
        // Each kind of piece must reach a refused size within 65536 pieces.
        QVERIFY(refused);
    }

    void hostileParameters()
    {
        // Huge numbers, a \bin past the end, a \uc that would skip everything,
        // font and colour indexes that do not exist.
        QTextDocument doc;
        RtfReader::read("{\\rtf1\\fs999999999999999999 a\\f77 b\\cf9999 c\\uc99999\\u65 xyz"
                        "\\li-999999999999 d\\par e\\bin99999999999999",
                        &doc);
        QCOMPARE(doc.toPlainText(), QStringLiteral("abcAd\ne"));
        QVERIFY(formatAt(doc, "a").fontPointSize() <= double(RtfReader::maxFontPoints));
    }

    void randomBytesNeverCrash()
    {
        // A fixed seed gives every run the same 300 inputs, so a failure can be repeated.
        QRandomGenerator rng(20250616);
        const QByteArray alphabet("{}\\\\\\'abuc0123456789- ;*\x80\xff\r\n");
        for (int round = 0; round < 300; ++round) {
            QByteArray rtf("{\\rtf1 ");
            const int len = int(rng.bounded(2000));
            for (int k = 0; k < len; ++k)
                rtf += alphabet.at(int(rng.bounded(alphabet.size())));
            QTextDocument doc;
            RtfReader::read(rtf, &doc);
            // This check is reached only if read returned for this input.
            QVERIFY(doc.characterCount() >= 1);
        }
    }

    void codePage()
    {
        // Bytes below 0x80 map to themselves and 0x80 to 0x9F use the Windows-1252 table. The
        // unassigned 0x81 gives U+FFFD, and 0xE9 matches Latin-1.
        QCOMPARE(RtfReader::cp1252(0x41), QChar(u'A'));
        QCOMPARE(RtfReader::cp1252(0x80), QChar(0x20AC));
        QCOMPARE(RtfReader::cp1252(0x9F), QChar(0x0178));
        QCOMPARE(RtfReader::cp1252(0x81), QChar(QChar::ReplacementCharacter));
        QCOMPARE(RtfReader::cp1252(0xE9), QChar(0x00E9));
    }
};

// QTEST_MAIN supplies main(), creating the application object that documents, fonts and QTest
// need.
QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"

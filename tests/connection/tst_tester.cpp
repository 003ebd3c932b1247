// The command tester: what a typed line sends and echoes, how received bytes
// show, when they are left for others, and the limit of the terminal.
#include "ConnectionTestSupport.h"
#include "RadioOnWindow.h"

#include "app/Window1.h"
#include "connection/CommandTester.h"
#include "connection/ReceivedText.h"
#include "link/CommandExchange.h"
#include "link/DataIO.h"
#include "link/Globals.h"
#include "support/TestHooks.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QtTest>

namespace {
// The colour an echoed command is drawn in; received text stays black.
const QColor kGreen(0, 136, 0);

// Returns the foreground colour of one character of the text edit; position 0 is its first
// character.
QColor ColourAt(QTextEdit *edit, int position)
{
    // The format of the character at position is the one left of position + 1.
    QTextCursor cursor(edit->document());
    cursor.setPosition(position + 1);
    return cursor.charFormat().foreground().color();
}
} // namespace

using namespace ConnectionTest;

// One main window serves the whole run: initTestCase makes it, init resets its flags and selects
// the tester tab, and each test that needs a radio opens the link itself, which cleanup closes
// again.
class TestTester : public QObject {
    Q_OBJECT
    Window1Class *w = nullptr;
    // Holds the fake radio (link.radio) and the open serial or network connection to the window.
    RadioOnWindow link;
    TestHooks::Recorder *recorder = nullptr;

    // Only for tests whose data has a "transport" column: 0 opens the serial link, 1 the network
    // link.
    void openLink()
    {
        QFETCH(int, transport);
        QVERIFY(link.open(w, transport == 1));
    }
    static void addTransports()
    {
        QTest::addColumn<int>("transport");
        QTest::newRow("serial") << 0;
        QTest::newRow("network") << 1;
    }
    // Tab 3 is the tester, and the firmware status is set to "Main" first; when tab 3 is already
    // current, setCurrentIndex emits no change, so the change handler is called directly to get
    // the same effect.
    void selectTester()
    {
        Globals::m_FirmwareStatus = QStringLiteral("Main");
        if (w->TabPanel1->currentIndex() == 3)
            w->TabPanel1_Change();
        else
            w->TabPanel1->setCurrentIndex(3);
    }
    void type(const QString &text) { QTest::keyClicks(w->TesterField, text); }
    QString terminal() const { return w->TesterTermField->toPlainText(); }

private slots:
    // Globals are reset before the window is made, so earlier state cannot leak into it.
    void initTestCase()
    {
        Globals::reset();
        w = ReadyWindow();
        QVERIFY(Activate(w));
    }
    // Each test gets a new recorder, so beep counts start from zero, and both flags that hold
    // received input back are cleared.
    void init()
    {
        recorder = &TestHooks::install();
        w->mStartup = false;
        w->mEditingMacros = false;
        w->TesterTermField->clear();
        w->TesterField->clear();
        selectTester();
    }
    // Restores the 4 MiB terminal limit that the limit tests lower, ends every exchange still
    // open, however many were begun, and closes the link.
    void cleanup()
    {
        CommandTester::TerminalLimit = 4 * 1024 * 1024;
        while (w->DataIO1->exchangeInProgress())
            w->DataIO1->endExchange();
        link.close(w);
    }
    void cleanupTestCase() { delete Window1Class::instance(); }

    // ---- pure parts ----

    void receivedBytes_data()
    {
        // Serial shows CR and LF as themselves, the network escapes them; all other control bytes
        // and every byte above 0x7E are shown as upper-case hex without leading zeros, such as
        // "\x0" and "\x1B".
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("network");
        QTest::newRow("reply with line end") << QByteArray("RV01.07;\r\n") << "RV01.07;\r\n" << "RV01.07;\\xD\\xA";
        QTest::newRow("control bytes") << QByteArray("\x00\x07\x1B\x7F", 4) << "\\x0\\x7\\x1B\\x7F"
                                       << "\\x0\\x7\\x1B\\x7F";
        QTest::newRow("tab") << QByteArray("A\tB") << "A\\x9B" << "A\\x9B";
        QTest::newRow("printable edges") << QByteArray(" ~") << " ~" << " ~";
        // Every byte of a UTF-8 character shows, not its first byte only.
        QTest::newRow("two-byte character") << QByteArray("\xC3\xA9") << "\\xC3\\xA9" << "\\xC3\\xA9";
        QTest::newRow("invalid UTF-8") << QByteArray("\x80\xFF;") << "\\x80\\xFF;" << "\\x80\\xFF;";
        QTest::newRow("markup stays text") << QByteArray("<b>x</b>") << "<b>x</b>" << "<b>x</b>";
        // No bytes give an empty string on both transports.
        QTest::newRow("nothing") << QByteArray() << "" << "";
    }
    void receivedBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, serial);
        QFETCH(QString, network);
        QCOMPARE(ReceivedText::FormatSerial(bytes), serial);
        QCOMPARE(ReceivedText::FormatNetwork(bytes), network);
    }

    // Semicolon sends and stays in the command; Return and keypad Enter send without adding
    // anything; blanks around the line are trimmed, so " \tFA 7 " plus Return sends "FA 7".
    void sendKeysAndTrim_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("semicolon") << "RV" << int(Qt::Key_Semicolon) << ";" << QByteArray("RV;");
        QTest::newRow("return") << "RV" << int(Qt::Key_Return) << "\r" << QByteArray("RV");
        QTest::newRow("keypad enter") << "RV" << int(Qt::Key_Enter) << "\r" << QByteArray("RV");
        QTest::newRow("blanks around") << " \tFA 7 " << int(Qt::Key_Return) << "\r" << QByteArray("FA 7");
        // Return in an empty field gives no bytes, while a lone semicolon still sends ";".
        QTest::newRow("empty return") << "" << int(Qt::Key_Return) << "\r" << QByteArray();
        QTest::newRow("semicolon alone") << "" << int(Qt::Key_Semicolon) << ";" << QByteArray(";");
        QTest::newRow("case kept") << "rv" << int(Qt::Key_Semicolon) << ";" << QByteArray("rv;");
    }
    // SendKey gives the text of a key that sends a command, and CommandBytes turns the line plus
    // that text into the bytes for the wire: "RV" plus "\r" gives "RV".
    void sendKeysAndTrim()
    {
        QFETCH(QString, line);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(QByteArray, sent);
        const QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        const QString keyText = CommandTester::SendKey(&event);
        QVERIFY(!keyText.isEmpty());
        QCOMPARE(CommandTester::CommandBytes(line + keyText), sent);
    }

    void otherKeysDoNotSend_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("letter") << int(Qt::Key_R) << "R";
        QTest::newRow("digit") << int(Qt::Key_1) << "1";
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << "\b";
        QTest::newRow("colon") << int(Qt::Key_Colon) << ":";
    }
    // A key that does not send gives no key text, and the key-down handler returns false without
    // touching the typed line or the terminal.
    void otherKeysDoNotSend()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        const QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QVERIFY(CommandTester::SendKey(&event).isEmpty());
        w->TesterField->setText(QStringLiteral("RV"));
        // The event goes to the handler only, not to the field, so the field must still read
        // exactly "RV".
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCOMPARE(w->TesterField_KeyDown(&press), false);
        QCOMPARE(w->TesterField->text(), QStringLiteral("RV"));
        QCOMPARE(terminal(), QString());
    }

    // ---- typed commands on the wire ----

    void typedCommandGoesOut_data() { addTransports(); }
    // A typed command goes out once, the field empties, and the echo starts on a new line in
    // green.
    void typedCommandGoesOut()
    {
        openLink();
        FakeRadio &radio = *link.radio;
        // With an empty reply the radio stays silent, so nothing can land after the echo.
        radio.setReply("RV;", QByteArray()); // stays silent: the echo stays last
        type(QStringLiteral("RV"));
        QTest::keyClick(w->TesterField, ';');
        QVERIFY(radio.waitForCommands(1, 2000));
        QCOMPARE(radio.rawReceived(), QByteArray("RV;"));
        QCOMPARE(w->TesterField->text(), QString());
        QCOMPARE(terminal(), QStringLiteral("\nRV;"));
        const QTextBlock last = w->TesterTermField->document()->lastBlock();
        QCOMPARE(last.text(), QStringLiteral("RV;"));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(ColourAt(w->TesterTermField, last.position() + i), kGreen);

        // Return in an empty field sends nothing; blanks around a command stay home.
        QTest::keyClick(w->TesterField, Qt::Key_Return);
        type(QStringLiteral("  FA "));
        QTest::keyClick(w->TesterField, Qt::Key_Return);
        type(QStringLiteral("I"));
        QTest::keyClick(w->TesterField, ';');
        // Two more commands are awaited, "FA" and "I;", and the short wait lets any stray byte
        // arrive before the wire is compared.
        QVERIFY(radio.waitForCommands(2, 2000));
        QTest::qWait(50);
        QCOMPARE(radio.rawReceived(), QByteArray("RV;FAI;"));
        // The echoes: a line end and a carriage return, "  FA " with its
        // carriage return, "I;".
        QCOMPARE(terminal(), QStringLiteral("\nRV;\n\n\n  FA \n\nI;"));
    }

    // The echo is appended at the end, with its own line start, even when part of the terminal is
    // selected.
    void echoGoesToTheEnd()
    {
        QVERIFY(link.open(w, false));
        CommandTester::Append(w->TesterTermField, QStringLiteral("RV01.07;\nSN01234;"), Qt::black);
        QTextCursor selection(w->TesterTermField->document());
        selection.setPosition(0);
        // Selects the first eight characters, "RV01.07;", the first reply line.
        selection.setPosition(8, QTextCursor::KeepAnchor);
        w->TesterTermField->setTextCursor(selection);
        type(QStringLiteral("SN"));
        QTest::keyClick(w->TesterField, ';');
        // The selected reply is still there, and still selected.
        QCOMPARE(terminal(), QStringLiteral("RV01.07;\nSN01234;\nSN;"));
        QCOMPARE(w->TesterTermField->textCursor().selectedText(), QStringLiteral("RV01.07;"));
        QCOMPARE(ColourAt(w->TesterTermField, 0), QColor(Qt::black));
    }

    // Clearing empties the terminal but keeps the typed line, which still sends afterwards.
    void clearEmptiesTheTerminal()
    {
        QVERIFY(link.open(w, false));
        w->ClearTextButton->click();
        QCOMPARE(terminal(), QString());
        w->TesterTermField->setPlainText(QStringLiteral("RV01.07;"));
        w->TesterField->setText(QStringLiteral("ab"));
        w->ClearTextButton->click();
        QCOMPARE(terminal(), QString());
        QCOMPARE(w->TesterField->text(), QStringLiteral("ab"));
        QTest::keyClick(w->TesterField, ';');
        QCOMPARE(terminal(), QStringLiteral("\nab;"));
    }

    // A command the link did not take (the serial server closed the
    // connection, the port is not open) is not shown as sent: the terminal
    // says it was not sent, typed or from a macro.
    void droppedLinkIsNotHidden_data() { addTransports(); }
    // Both a typed command and macro 4 must come out as "Not sent" lines giving the reason, and
    // neither reaches the radio.
    void droppedLinkIsNotHidden()
    {
        QFETCH(int, transport);
        openLink();
        FakeRadio &radio = *link.radio;
        radio.setReply("RV;", QByteArray());
        w->mCommandMacroCommandText = QStringList(16, QString());
        w->mCommandMacroCommandText[4] = QStringLiteral("FA;");
        if (transport == 1) {
            radio.disconnectClient();
            // Over the network, the test waits until the window's socket has noticed the closed
            // connection.
            QTRY_COMPARE(w->NetworkSocket->state(), QAbstractSocket::UnconnectedState);
        } else {
            w->Serial1->close();
        }
        const QString why = transport == 1 ? QStringLiteral("the RS232 Server is not connected")
                                           : QStringLiteral("the serial port is not open");
        type(QStringLiteral("RV"));
        QTest::keyClick(w->TesterField, ';');
        w->ProcessCommandMacro(4);
        QCOMPARE(terminal(), QStringLiteral("\nNot sent (%1): RV;\nNot sent (%1): FA;").arg(why));
        QCOMPARE(w->TesterField->text(), QString());
        // The first block is empty because every echo starts with a line end; the next block is
        // the first "Not sent" line.
        const QTextBlock first = w->TesterTermField->document()->firstBlock().next();
        for (int i = 0; i < first.length() - 1; ++i)
            QVERIFY(ColourAt(w->TesterTermField, first.position() + i) != kGreen);
        QCOMPARE(ColourAt(w->TesterTermField, first.position()), CommandTester::kNotSentColour);
        // The wait lets any byte that did get out arrive before the radio's bytes are checked.
        QTest::qWait(50);
        QCOMPARE(radio.rawReceived(), QByteArray());
    }

    // ---- what the radio sends ----

    void receivedTextShows_data()
    {
        QTest::addColumn<int>("transport");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("serial reply") << 0 << QByteArray("RV01.07;\r\n") << "RV01.07;\n";
        QTest::newRow("serial controls") << 0 << QByteArray("\x00\x07\x1B\x7F", 4) << "\\x0\\x7\\x1B\\x7F";
        QTest::newRow("network reply") << 1 << QByteArray("RV01.07;\r\n") << "RV01.07;\\xD\\xA";
        QTest::newRow("network controls") << 1 << QByteArray("\x00\x07\x1B\x7F", 4) << "\\x0\\x7\\x1B\\x7F";
    }
    // Received bytes appear in black exactly as formatted for the transport; serial "RV01.07;\r\n"
    // shows as "RV01.07;\n", which is two blocks.
    void receivedTextShows()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        openLink();
        link.radio->sendUnsolicited(bytes);
        QTRY_COMPARE(terminal(), shown);
        QCOMPARE(w->TesterTermField->document()->blockCount(), shown.count(QLatin1Char('\n')) + 1);
        QCOMPARE(ColourAt(w->TesterTermField, 0), QColor(Qt::black));
        // An echo after received text is green, and the next reply black again.
        QTest::keyClick(w->TesterField, ';');
        link.radio->sendUnsolicited("OK;");
        QTRY_VERIFY(terminal().endsWith(QStringLiteral("OK;")));
        // "OK;" is the last three characters, so ok - 1 is the echoed semicolon.
        const int ok = int(terminal().size()) - 3;
        QCOMPARE(ColourAt(w->TesterTermField, ok - 1), kGreen);
        QCOMPARE(ColourAt(w->TesterTermField, ok), QColor(Qt::black));
    }

    // Two transports times four conditions give eight rows.
    void inputLeftForOthers_data()
    {
        QTest::addColumn<int>("transport");
        QTest::addColumn<QString>("condition");
        for (int transport : {0, 1}) {
            const char *name = transport ? "network" : "serial";
            for (const char *condition : {"other tab", "start-up", "macro editor", "exchange"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(condition))))
                    << transport << QString::fromLatin1(condition);
        }
    }
    // While any of the four conditions holds, the three received bytes stay unread in DataIO1 and
    // nothing reaches the terminal, even after a further 100 ms.
    void inputLeftForOthers()
    {
        QFETCH(QString, condition);
        openLink();
        if (condition == QLatin1String("other tab"))
            w->TabPanel1->setCurrentIndex(0);
        else if (condition == QLatin1String("start-up"))
            w->mStartup = true;
        else if (condition == QLatin1String("macro editor"))
            w->mEditingMacros = true;
        else
            QVERIFY(w->DataIO1->beginExchange());

        link.radio->sendUnsolicited("AB;");
        QTRY_COMPARE(w->DataIO1->BytesAvailable(), qint64(3));
        QTest::qWait(100);
        QCOMPARE(terminal(), QString());
        QCOMPARE(w->DataIO1->BytesAvailable(), qint64(3));

        // Back in view: the old bytes show with the next ones.
        w->mStartup = false;
        w->mEditingMacros = false;
        if (w->DataIO1->exchangeInProgress())
            w->DataIO1->endExchange();
        // Lifting the conditions and showing the tester again does not fetch the waiting bytes by
        // itself; only the next arrival shows both, as "AB;CD;".
        selectTester();
        QTest::qWait(20);
        QCOMPARE(terminal(), QString());
        link.radio->sendUnsolicited("CD;");
        QTRY_COMPARE(terminal(), QStringLiteral("AB;CD;"));
    }

    void exchangeKeepsItsReply_data() { addTransports(); }
    // A 60 ms delay makes the reply arrive while the exchange waits; it comes back from the call
    // and never shows in the terminal.
    void exchangeKeepsItsReply()
    {
        // A reply that comes while the exchange lets events run belongs to it.
        openLink();
        link.radio->setDelay(60);
        const QByteArray reply = SaveRestoreZP4Config::SendCommandGetResponse("SN;");
        QCOMPARE(reply, QByteArray("SN01234;"));
        QCOMPARE(terminal(), QString());
    }

    void commandsWaitForTheExchange_data() { addTransports(); }
    // During an exchange, a typed command and macro 2 are both refused, each with a beep, a status
    // line and a red line in the terminal; the typed "RV" is kept.
    void commandsWaitForTheExchange()
    {
        openLink();
        w->mCommandMacroCommandText = QStringList(16, QString());
        w->mCommandMacroCommandText[2] = QStringLiteral("FA;");
        QVERIFY(w->DataIO1->beginExchange());
        type(QStringLiteral("RV"));
        QTest::keyClick(w->TesterField, ';');
        w->ProcessCommandMacro(2);
        QTest::qWait(100);
        QCOMPARE(link.radio->rawReceived(), QByteArray());
        QCOMPARE(recorder->beeps, 2);
        // Each refusal says why, on the status line and in the terminal;
        // nothing is echoed, and the typed line is kept for another try.
        const QString refused = QStringLiteral("Command not sent: the ZP4 is busy with another command");
        QVERIFY(w->StatusField->toPlainText().endsWith(refused + QLatin1Char('\n')));
        QCOMPARE(terminal(), QStringLiteral("\n") + refused + QStringLiteral("\n") + refused);
        // Position 1 is the first character of the first refusal, after the leading line end.
        QCOMPARE(ColourAt(w->TesterTermField, 1), QColor(192, 0, 0));
        QCOMPARE(w->TesterField->text(), QStringLiteral("RV"));

        // Once the exchange ends, the kept line sends as "RV;" and no further beep comes.
        w->DataIO1->endExchange();
        link.radio->setReply("RV;", QByteArray());
        QTest::keyClick(w->TesterField, ';');
        QVERIFY(link.radio->waitForCommands(1, 2000));
        QCOMPARE(link.radio->rawReceived(), QByteArray("RV;"));
        QCOMPARE(recorder->beeps, 2);
    }

    // ---- the limit ----

    void terminalKeepsTheNewestText()
    {
        // Each appended line is "line NNN " five times plus a line end, 46 characters, so forty
        // lines make 1840 against a limit of 1000; the oldest text goes, the newest stays whole,
        // and undo is off.
        CommandTester::TerminalLimit = 1000;
        QTextEdit *term = w->TesterTermField;
        for (int i = 0; i < 40; ++i)
            CommandTester::Append(term, QStringLiteral("line %1 ").arg(i, 3, 10, QLatin1Char('0')).repeated(5) + '\n',
                                  Qt::black);
        QVERIFY(terminal().size() <= 1000);
        QVERIFY(terminal().size() >= 700);
        QVERIFY(terminal().endsWith(QStringLiteral("line 039 \n")));
        QVERIFY(!terminal().contains(QStringLiteral("line 000")));
        QVERIFY(!term->document()->isUndoRedoEnabled());
    }

    void terminalLimitOnReceivedData_data() { addTransports(); }
    // 3004 received bytes still end in the terminal with "END;", within the 1000-character limit.
    void terminalLimitOnReceivedData()
    {
        openLink();
        CommandTester::TerminalLimit = 1000;
        link.radio->sendUnsolicited(QByteArray(3000, 'A') + "END;");
        QTRY_VERIFY(terminal().endsWith(QStringLiteral("END;")));
        QVERIFY(terminal().size() <= 1000);
    }
};

QTEST_MAIN(TestTester)
#include "tst_tester.moc"

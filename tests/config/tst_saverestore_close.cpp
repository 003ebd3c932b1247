// Closing the main window while a configuration save or restore runs, as the
// buttons of the Configuration tab run them: a save stops after the exchange
// in progress and leaves no file; a restore is waited for and writes the
// whole file, each chunk read back. Neither opens a box or notice once the close waits, and the
// program ends when they have.
#include "config/SaveRestoreZP4Config.h"

#include "SaveRestoreRig.h"
#include "platform/Events.h"
#include "support/WhenHolds.h"

#include <QElapsedTimer>

#include <atomic>
#include <memory>

using namespace SaveRestoreTest;

namespace {

const QString kName = QStringLiteral("SN00815.20250305T140709.ZP4Config");
const QString kCloseWaits = QStringLiteral("The ZP4 Utility will close when the running radio action has ended.");

} // namespace

class TestSaveRestoreClose : public QObject, private ConfigFolder {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Each test closes its main window: the next one gets a new one.
    void init()
    {
        resetState(folder());
        emptyFolder();
        Window1()->mStartup = false;
        Window1()->show();
    }

    void cleanup()
    {
        delete Window1Class::instance();
        Events::setCloseWaiting(false);
    }

    void cleanupTestCase() { Clock::setFixedDateTime(QDateTime()); }

    // A save reading from a radio that has stopped answering retries each
    // read for about 2 s a try. A close asked for meanwhile stops it after
    // the exchange in progress: the save fails as a failed save does, no
    // file is left, no box opens, and the program ends within seconds.
    void closeStopsASaveFromASilentRadio_data()
    {
        QTest::addColumn<QByteArray>("prefix"); // the radio stops answering at a command starting so,
        QTest::addColumn<int>("answered");      // after answering this many of them;
        QTest::addColumn<int>("triesAtClose");  // the close comes while this many went unanswered
        QTest::addColumn<bool>("dialog");
        QTest::newRow("third chunk") << QByteArray("ER0040") << 0 << 2 << true;
        QTest::newRow("serial number after the dialog") << QByteArray("SN;") << 1 << 2 << true;
        QTest::newRow("serial number before the dialog") << QByteArray("SN;") << 0 << 1 << false;
    }
    void closeStopsASaveFromASilentRadio()
    {
        QFETCH(QByteArray, prefix);
        QFETCH(int, answered);
        QFETCH(int, triesAtClose);
        QFETCH(bool, dialog);
        Rig rig{LinkFixture::Pty};
        QVERIFY(rig.ok);
        auto seen = std::make_shared<std::atomic<int>>(0);
        auto silent = std::make_shared<std::atomic<bool>>(false);
        rig.link.radio.setCommandHook([prefix, answered, seen, silent](const QByteArray &command) -> std::optional<QByteArray> {
            if (command.startsWith(prefix) && ++*seen > answered)
                *silent = true;
            return *silent ? std::optional<QByteArray>(QByteArray()) : std::nullopt;
        });
        Answers answers;
        answers.saveAs = pathOf(kName);
        install(answers);
        QList<int> quits;
        Modal::hooks().quit = [&quits](int code) { quits << code; };
        Window1Class *w = Window1();
        const auto sent = [&rig, prefix] {
            int count = 0;
            for (const QByteArray &command : rig.link.radio.commands())
                count += command.startsWith(prefix) ? 1 : 0;
            return count;
        };
        QElapsedTimer sinceClose;
        WhenHolds close([&] { return sent() == answered + triesAtClose; },
                        [&] {
                            sinceClose.start();
                            w->close();
                        });

        w->SaveConfigButton_Action();

        QVERIFY(close.done());
        const qint64 tookMs = sinceClose.elapsed();
        // The exchange in progress at the close ends within its wait of
        // about 2 s; no further try or read follows it.
        QVERIFY2(tookMs < 5000, qPrintable(QString::number(tookMs)));
        QCOMPARE(sent(), answered + triesAtClose);
        QVERIFY(folderEntries(folder()).isEmpty());
        QCOMPARE(answers.dialogs.size(), dialog ? 1 : 0);
        QVERIFY2(answers.boxes.isEmpty(), qPrintable(answers.boxes.join(QLatin1Char('/'))));
        QVERIFY(answers.notices.isEmpty());
        const QStringList log = logLines();
        QVERIFY(log.contains(kCloseWaits));
        QCOMPARE(log.last(), QStringLiteral("Configuration was not saved - The ZP4 Utility was closed during the "
                                            "save, so the save stopped."));
        QTRY_COMPARE(quits, QList<int>{0});
        QVERIFY(!w->isVisible());
    }

    // A restore is not stopped by a close (one stopped part way leaves the
    // radio half old, half new): the close waits until every write is in
    // and read back.
    // Its notice to switch the radio off and on still opens (the radio
    // takes the settings only then), and the program ends once it is
    // dismissed.
    void closeWaitsForARestore()
    {
        Rig rig{LinkFixture::Tcp};
        QVERIFY(rig.ok);
        const QByteArray file = otherEeprom();
        QVERIFY(writeFile(pathOf(QStringLiteral("other.ZP4Config")), fileWithCrc(fileLines(file))));
        Answers answers;
        answers.open = pathOf(QStringLiteral("other.ZP4Config"));
        install(answers);
        QList<int> quits;
        Modal::hooks().quit = [&quits](int code) { quits << code; };
        Window1Class *w = Window1();
        bool visibleAfterClose = false;
        WhenHolds close([&rig] { return rig.link.radio.commands().size() >= 3; },
                        [w, &visibleAfterClose] {
                            w->close();
                            visibleAfterClose = w->isVisible();
                        });

        w->RestoreConfigButton_Action();

        QVERIFY(close.done());
        QVERIFY(visibleAfterClose);
        // Every chunk written and read back: sixteen writes, each followed
        // by its read-back.
        const QList<QByteArray> commands = rig.link.radio.commands();
        QCOMPARE(commands.size(), 32);
        for (qsizetype i = 0; i < commands.size(); ++i)
            QVERIFY2(commands.at(i).startsWith(i % 2 == 0 ? "EW" : "ER"), commands.at(i).constData());
        QCOMPARE(rig.banks(), file);
        QVERIFY(answers.boxes.isEmpty());
        QCOMPARE(answers.notices, QStringList{QStringLiteral("**TURN POWER OFF AND BACK ON**")});
        const QStringList log = logLines();
        QVERIFY(log.contains(kCloseWaits));
        QCOMPARE(log.last(), QStringLiteral("Configuration was restored"));
        QTRY_COMPARE(quits, QList<int>{0});
        QVERIFY(!w->isVisible());
    }

    // A close while a chunk's write goes unanswered: the chunk in progress
    // finishes, its tries and its read-back included, and the restore stops
    // there. Its box still opens, naming what the read-back showed, and the
    // radio holds just that.
    void closeWaitsForTheChunkInProgress()
    {
        Rig rig{LinkFixture::Pty};
        QVERIFY(rig.ok);
        const QByteArray file = otherEeprom();
        QVERIFY(writeFile(pathOf(QStringLiteral("other.ZP4Config")), fileWithCrc(fileLines(file))));
        // The write to 001.064 is neither stored nor answered.
        rig.link.radio.setCommandHook([](const QByteArray &command) -> std::optional<QByteArray> {
            return command.startsWith("EW0140") ? std::optional<QByteArray>(QByteArray()) : std::nullopt;
        });
        Answers answers;
        answers.open = pathOf(QStringLiteral("other.ZP4Config"));
        install(answers);
        QList<int> quits;
        Modal::hooks().quit = [&quits](int code) { quits << code; };
        Window1Class *w = Window1();
        WhenHolds close([&rig] { return rig.link.radio.commands().count() == 11; }, [w] { w->close(); });

        w->RestoreConfigButton_Action();

        QVERIFY(close.done());
        // Its three tries and its read-back went out after the close, and
        // nothing after them.
        const QList<QByteArray> commands = rig.link.radio.commands();
        QCOMPARE(commands.size(), 14);
        QVERIFY(commands.at(12).startsWith("EW0140"));
        QVERIFY(commands.at(13).startsWith("ER0140"));
        QCOMPARE(answers.boxes,
                 QStringList{QStringLiteral("ZP4 did not answer the write to EEPROM address 001.064.\n\n"
                                            "Configuration was restored only in part. Already written: bank 0, "
                                            "bank 1 up to address 001.063.\nNot written: bank 1 from 001.064 to "
                                            "001.127.\n\nSwitch the ZP4 off and back on, then run the restore again.")});
        QCOMPARE(rig.banks().left(320), file.left(320));
        QCOMPARE(rig.banks().mid(320), patternEeprom().mid(320));
        QVERIFY(answers.notices.isEmpty());
        const QStringList log = logLines();
        QVERIFY(log.contains(kCloseWaits));
        QVERIFY(log.last().startsWith(QStringLiteral("Configuration was restored only in part - ")));
        QTRY_COMPARE(quits, QList<int>{0});
        QVERIFY(!w->isVisible());
    }
};

QTEST_MAIN(TestSaveRestoreClose)
#include "tst_saverestore_close.moc"

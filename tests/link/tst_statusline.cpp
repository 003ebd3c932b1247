// The status line: time stamp, verbose-only lines, the activity log of the
// main window, and the one pass of events on every call.
#include "app/Window1.h"
#include "link/Globals.h"
#include "platform/Clock.h"
#include "support/TestHooks.h"

#include <QScrollBar>
#include <QTextEdit>
#include <QtTest>

// Each test starts from reset globals, freshly installed test hooks and a clock fixed at 14:03:27
// on a set date. It ends with the main window deleted and the fixed time cleared by passing an
// invalid QDateTime.
class TestStatusLine : public QObject {
    Q_OBJECT
private:
    // Only the time of day varies between tests. The date stays fixed, so a stamp depends on h, m
    // and s alone.
    static void setTime(int h, int m, int s)
    {
        Clock::setFixedDateTime(QDateTime(QDate(2026, 3, 4), QTime(h, m, s)));
    }

private slots:
    void init()
    {
        Globals::reset();
        TestHooks::install();
        setTime(14, 3, 27);
    }
    void cleanup()
    {
        // The window is deleted so that the next test, withoutWindow above all, starts with no
        // main window. When no test built one, this deletes a null pointer, which does nothing.
        delete Window1Class::instance();
        Clock::setFixedDateTime(QDateTime());
    }

    void timeStamp_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("stamp");
        QTest::newRow("afternoon") << QTime(14, 3, 27) << "14:03:27 ";
        QTest::newRow("midnight") << QTime(0, 0, 0) << "00:00:00 ";
        QTest::newRow("last second") << QTime(23, 59, 59) << "23:59:59 ";
    }
    // The stamp is zero-padded hours, minutes and seconds followed by one space; midnight gives
    // "00:00:00 ". UpdateTimeStamp must store in mTIMESTAMP the same text that timeStampNow
    // returns.
    void timeStamp()
    {
        QFETCH(QTime, time);
        QFETCH(QString, stamp);
        setTime(time.hour(), time.minute(), time.second());
        QCOMPARE(Globals::timeStampNow(), stamp);
        Window1()->UpdateTimeStamp();
        QCOMPARE(Globals::mTIMESTAMP, stamp);
    }

    void verboseOnly_data()
    {
        QTest::addColumn<bool>("verboseOnly");
        QTest::addColumn<bool>("verbose");
        QTest::addColumn<bool>("shown");
        QTest::newRow("normal line, verbose off") << false << false << true;
        QTest::newRow("normal line, verbose on") << false << true << true;
        QTest::newRow("detail line, verbose off") << true << false << false;
        QTest::newRow("detail line, verbose on") << true << true << true;
    }
    // A verbose-only line is added only when m_Verbose is on. When it is skipped, neither the
    // field nor m_StatusMsg changes. Even then the stamp is refreshed and one pass of events runs.
    void verboseOnly()
    {
        QFETCH(bool, verboseOnly);
        QFETCH(bool, verbose);
        QFETCH(bool, shown);
        Window1Class *window = Window1();
        // This line is written at 14:03:27, before the clock moves on. The first line of the field
        // keeps that stamp while the second shows 14:03:28, so each line takes the time of its own
        // call.
        Globals::SetStatusText(QStringLiteral("Configuration was saved"));
        Globals::m_Verbose = verbose;
        setTime(14, 3, 28);
        bool eventsRan = false;
        // A zero-delay timer fires only when events are processed. If eventsRan is true,
        // SetStatusText ran the event loop once before it returned.
        QTimer::singleShot(0, this, [&] { eventsRan = true; });

        Globals::SetStatusText(QStringLiteral("Setting Baud Rate to 9600"), verboseOnly);

        QString expected = QStringLiteral("14:03:27 Configuration was saved\n");
        if (shown)
            expected += QStringLiteral("14:03:28 Setting Baud Rate to 9600\n");
        QCOMPARE(window->StatusField->toPlainText(), expected);
        QCOMPARE(Globals::m_StatusMsg, shown ? QStringLiteral("Setting Baud Rate to 9600")
                                             : QStringLiteral("Configuration was saved"));
        QCOMPARE(Globals::mTIMESTAMP, QStringLiteral("14:03:28 ")); // refreshed in any case
        QVERIFY(eventsRan);
    }

    // Text goes in unchanged and as plain text: line breaks stay, markup shows.
    void textIsKeptPlain()
    {
        Window1Class *window = Window1();
        Globals::SetStatusText(QStringLiteral("first\nsecond"));
        Globals::SetStatusText(QStringLiteral("<b>ZP4</b> &amp;"));
        // An empty text still adds a line: the stamp with its trailing space, then a newline.
        Globals::SetStatusText(QString());
        QCOMPARE(window->StatusField->toPlainText(),
                 QStringLiteral("14:03:27 first\nsecond\n14:03:27 <b>ZP4</b> &amp;\n14:03:27 \n"));
    }

    void newestLineInView()
    {
        Window1Class *window = Window1();
        // The window is sized, switched to the tab holding the status field and shown, so the
        // field has a real viewport. Two hundred lines then overflow it, and the scroll bar gets a
        // maximum above zero.
        window->resize(600, 400);
        window->TabPanel1->setCurrentWidget(window->StatusField->parentWidget());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        for (int i = 0; i < 200; ++i)
            Globals::SetStatusText(QStringLiteral("line %1").arg(i));
        QScrollBar *bar = window->StatusField->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // The value equals the maximum only if each new line scrolled the field to its end.
        QCOMPARE(bar->value(), bar->maximum());
    }

    // Without a main window (link code in tests) the routine still stamps and records.
    void withoutWindow()
    {
        // This check relies on cleanup having deleted the window of the previous test; Window1()
        // is never called in this test.
        QVERIFY(!Window1Class::instance());
        Globals::SetStatusText(QStringLiteral("hello"));
        QCOMPARE(Globals::m_StatusMsg, QStringLiteral("hello"));
        QCOMPARE(Globals::mTIMESTAMP, QStringLiteral("14:03:27 "));
        QVERIFY(!Window1Class::instance()); // no window was built for it
    }
};

QTEST_MAIN(TestStatusLine)
#include "tst_statusline.moc"

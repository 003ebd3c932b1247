/*
 * Checks the platform clock and event helpers. Virtual time should stand still until a sleep or
 * event wait adds exactly the waited milliseconds, doEvents should really run the loop for real
 * time, and a fixed date-time should appear as "yyyy-MM-dd HH:mm:ss" text.
 */
#include "platform/Clock.h"
#include "platform/Events.h"

#include <QtTest>

class TestClock : public QObject {
    Q_OBJECT
private slots:
    void virtualClockMovesOnlyWhenWaiting()
    {
        Clock::setVirtual(true);
        const qint64 start = Clock::msecs();
        QCOMPARE(Clock::msecs(), start);
        Events::sleepCurrentThread(500);
        // In virtual mode sleeping adds the full 500 ms at once, and doEvents(1000) then adds its
        // 1000, for 1500 in all.
        QCOMPARE(Clock::msecs() - start, qint64(500));
        Events::doEvents(1000);
        QCOMPARE(Clock::msecs() - start, qint64(1500));
        // Virtual mode is switched off again so later tests see real time.
        Clock::setVirtual(false);
    }

    void doEventsRunsTheLoopForTheGivenTime()
    {
        QElapsedTimer timer;
        timer.start();
        bool fired = false;
        QTimer::singleShot(10, [&] { fired = true; });
        Events::doEvents(40);
        QVERIFY(fired);
        // The check allows 2 ms of slack below the 40 ms asked for, for timer granularity.
        QVERIFY(timer.elapsed() >= 38);
    }

    void fixedTimeOfDay()
    {
        Clock::setFixedDateTime(QDateTime(QDate(2026, 1, 2), QTime(0, 0, 0)));
        QCOMPARE(Clock::currentDateTimeText(), QStringLiteral("2026-01-02 00:00:00"));
        // A null QDateTime is passed so later tests do not keep the fixed value.
        Clock::setFixedDateTime(QDateTime());
    }
};

QTEST_MAIN(TestClock)
#include "tst_clock.moc"

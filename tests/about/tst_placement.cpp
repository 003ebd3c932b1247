// Where the About box, the viewer and the agreement appear: centred over the
// window in front, but never pushed off the screen.
#include "about/Placement.h"

#include <QScreen>
#include <QWidget>
#include <QtTest>

class TestPlacement : public QObject {
    Q_OBJECT
private slots:
    void centredAndOnScreen_data()
    {
        QTest::addColumn<QPoint>("overAt");   // offset of the front window from the free area's corner
        QTest::addColumn<bool>("centred");
        QTest::newRow("middle of the screen") << QPoint(200, 200) << true;
        QTest::newRow("near the top-left corner") << QPoint(0, 0) << false;
        QTest::newRow("near the bottom-right corner") << QPoint(-1, -1) << false;
    }
    void centredAndOnScreen()
    {
        QFETCH(QPoint, overAt);
        QFETCH(bool, centred);
        const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget over;
        over.resize(200, 120);
        QPoint at = free.topLeft() + overAt;
        if (overAt == QPoint(-1, -1))
            at = free.bottomRight() - QPoint(over.width(), over.height());
        over.move(at);
        QWidget window;
        window.resize(std::min(free.width() - 20, 500), std::min(free.height() - 20, 300));
        About::centreOver(&window, &over);
        QVERIFY2(free.contains(window.frameGeometry().topLeft()), qPrintable(QString::number(window.x())));
        QVERIFY(free.contains(QRect(window.pos(), window.size())));
        if (centred)
            QVERIFY((QRect(window.pos(), window.size()).center() - over.frameGeometry().center()).manhattanLength() <= 2);
    }
};

QTEST_MAIN(TestPlacement)
#include "tst_placement.moc"

#include "platform/Events.h"
#include "platform/Modal.h"

#include <QtTest>

class TestModal : public QObject {
    Q_OBJECT
private slots:
    // An error exit asked for first is not turned into a clean exit by an
    // ordinary quit that follows it (e.g. the licence cannot be read, then the
    // agreement counts as declined).
    void firstQuitDecidesTheExitCode()
    {
        Modal::setHooks({});
        QTimer::singleShot(0, [] {
            Modal::quit(1);
            Modal::quit(0);
        });
        QCOMPARE(QCoreApplication::exec(), 1);
        QVERIFY(Events::quitting());
        QCOMPARE(Modal::history(), (QStringList{QStringLiteral("quit:1"), QStringLiteral("quit:0")}));
        Events::setQuitting(false);
    }
};

QTEST_MAIN(TestModal)
#include "tst_modal.moc"

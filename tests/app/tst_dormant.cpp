// The members of the main window that nothing in the program calls, called
// here: the operating-system version line, the option-module test and the
// key-name table.
#include "app/Window1.h"
#include "link/Globals.h"
#include "link/RadioState.h"
#include "platform/OSXVersionInfo.h"
#include "support/TestHooks.h"

#include <QtTest>

class TestDormant : public QObject {
    Q_OBJECT
    Window1Class *w = nullptr;

private slots:
    void initTestCase()
    {
        TestHooks::install();
        Globals::reset();
        w = Window1();
    }
    void cleanupTestCase()
    {
        RadioState::m_strOptionModules.clear();
        delete Window1Class::instance();
    }

    void osVersionIsThreeZerosHere()
    {
        const OSVersionInfo version = OSXVersionInfo::OSVersion();
        QCOMPARE(version.major, qint64(0));
        QCOMPARE(version.minor, qint64(0));
        QCOMPARE(version.patch, qint64(0));
    }

    void getOSVersionLogsTheVersion()
    {
        w->StatusField->clear();
        Globals::m_Verbose = false;   // not a verbose-only line
        w->GetOSVersion();
        const QStringList lines = w->StatusField->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().mid(9), QStringLiteral("OS X Version 0.0.0"));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d $")).match(lines.first().left(9)).hasMatch());
    }

    void optionModule13_data()
    {
        QTest::addColumn<QString>("modules");
        QTest::addColumn<bool>("result");
        QTest::newRow("nothing read") << "" << false;
        QTest::newRow("12 characters") << "000000000000" << false;
        QTest::newRow("13th is I") << "000000000000I" << true;
        QTest::newRow("13th is i") << "000000000000i00" << true;
        QTest::newRow("13th is 0") << "0000000000000I" << false;
        QTest::newRow("I elsewhere") << "IIIIIIIIIIIIX" << false;
    }
    void optionModule13()
    {
        QFETCH(QString, modules);
        QFETCH(bool, result);
        RadioState::m_strOptionModules = modules;
        QCOMPARE(w->isOptionModule13(), result);
    }

    void keyCodesByName()
    {
        QVERIFY(w->dKeyCodes.isEmpty());   // nothing fills it at creation
        w->initKeycodes();
        // "A" names both 0x41 and 0x61 (the key, not the letter's case): the later wins.
        QCOMPARE(Window1Class::KeyName(0x41), QStringLiteral("A"));
        QCOMPARE(w->dKeyCodes.value(QStringLiteral("A"), -1), 0x61);
        QCOMPARE(w->dKeyCodes.value(QStringLiteral("Space"), -1), 0x20);
        QCOMPARE(w->dKeyCodes.value(QStringLiteral("9"), -1), 0x39);
        QCOMPARE(w->dKeyCodes.value(QStringLiteral("~"), -1), 0x7E);
        // Every entry maps a name back to a code 0 to 127 of that name; the
        // codes without a name share the empty one, the highest of them wins.
        for (auto it = w->dKeyCodes.cbegin(); it != w->dKeyCodes.cend(); ++it) {
            QVERIFY(it.value() >= 0 && it.value() <= 127);
            QCOMPARE(Window1Class::KeyName(it.value()), it.key());
        }
        QCOMPARE(w->dKeyCodes.value(QString(), -1), 127);
        // Built again, the table is the same.
        const QHash<QString, int> first = w->dKeyCodes;
        w->initKeycodes();
        QCOMPARE(w->dKeyCodes, first);
    }
};

QTEST_MAIN(TestDormant)
#include "tst_dormant.moc"

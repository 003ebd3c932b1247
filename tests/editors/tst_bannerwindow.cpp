// The power-on banner editor end to end: opened modally by its button on the
// main window, reading and writing the test radio's EEPROM; what the field
// admits; a banner that could not be read; a write the radio did not answer.
#include "EditorTestSupport.h"

#include "about/BusyWheel.h"
#include "editors/BannerWindow.h"

#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using EditorTest::Bench;

namespace {
const QByteArray kRead = "ER03F010FD;";
}

class TestBannerWindow : public QObject {
    Q_OBJECT

    Bench bench;
    int shown = 0;

    // Presses "Edit Power On Banner..." and runs during() while the editor
    // is on show; returns after the editor has closed.
    void run(const std::function<void(BannerWindowClass *)> &during)
    {
        Modal::hooks().exec = [this, during](QDialog *dialog) {
            if (auto *banner = qobject_cast<BannerWindowClass *>(dialog)) {
                ++shown;
                during(banner);
            }
            return int(QDialog::Rejected);
        };
        bench.w->EditBannerButton->setEnabled(true);
        bench.w->EditBannerButton->click();
    }

    QByteArray wireAfterRead() const { return bench.link.radio->rawReceived().mid(kRead.size()); }

private slots:
    void init() { shown = 0; }
    void cleanup() { bench.stop(); }

    void opensWithTheBannerSelected()
    {
        QVERIFY(bench.start());
        bench.storeBanner(QByteArray("CQ TEST\0", 8));
        QString text, selected;
        bool focused = false, visible = false, wheel = true;
        run([&](BannerWindowClass *b) {
            text = b->EditField1->text();
            selected = b->EditField1->selectedText();
            focused = b->EditField1->hasFocus() || QApplication::focusWidget() == b->EditField1;
            visible = b->EditField1->isVisible();
            wheel = b->ProgressWheel1->isVisible();
            b->grab().save(QStringLiteral("/tmp/bannerwindow.png"));
            for (QLabel *label : b->findChildren<QLabel *>())
                QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                         qPrintable(label->objectName()));
        });
        QCOMPARE(shown, 1);
        QCOMPARE(text, QStringLiteral("CQ TEST"));
        QCOMPARE(selected, QStringLiteral("CQ TEST"));
        QVERIFY(visible);
        QVERIFY(!wheel);
        Q_UNUSED(focused);
        QCOMPARE(bench.radio().rawReceived(), kRead);   // Cancel writes nothing
        QVERIFY(BannerWindowClass::openWindow() == nullptr || !BannerWindowClass::openWindow()->isVisible());
        QVERIFY(bench.w->TabPanel1->isEnabled());
    }

    void saves_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("wire");
        QTest::newRow("CQ") << QStringLiteral("cq") << QByteArray("EW03F201000A;EW03F002435177;");
        QTest::newRow("empty") << QString() << QByteArray("EW03F001FF0D;");
        QTest::newRow("16 characters") << QStringLiteral("ZP4 ZP4 ZP4 ZP4!")
                                       << QByteArray("EW03F0105A5034205A5034205A5034205A50342104;");
    }
    void saves()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, wire);
        QVERIFY(bench.start());
        bench.storeBanner("OLD BANNER TEXT!");
        const QByteArray before = bench.bank3();
        bool closedBySave = false;
        run([&](BannerWindowClass *b) {
            QPointer<BannerWindowClass> guard(b);
            b->EditField1->selectAll();
            b->EditField1->del();
            QTest::keyClicks(b->EditField1, typed);
            b->SaveButton->click();
            closedBySave = guard.isNull() || !guard->isVisible();
        });
        QVERIFY(closedBySave);
        QTRY_COMPARE(wireAfterRead(), wire);
        QByteArray expected = before;
        const QByteArray upper = typed.toUpper().toLatin1();
        expected.replace(240, upper.size(), upper);
        if (upper.isEmpty())
            expected[240] = char(0xFF);
        else if (upper.size() < 16)
            expected[240 + upper.size()] = '\0';
        QTRY_COMPARE(bench.bank3(), expected);   // nothing behind the terminator changes
    }

    // A banner that could not be read is never written.
    void unreadBannerIsNotWritten_data()
    {
        QTest::addColumn<bool>("garbled");
        QTest::newRow("garbled reply") << true;
        QTest::newRow("not in main firmware") << false;
    }
    void unreadBannerIsNotWritten()
    {
        QFETCH(bool, garbled);
        QVERIFY(bench.start());
        bench.storeBanner("KEEP ME");
        if (garbled)
            bench.radio().setFailCount("ER03F0", 1, FakeRadio::Failure::Garbled);
        else
            Globals::m_FirmwareStatus = QStringLiteral("BootLoader");
        bool fieldEnabled = true, saveEnabled = true;
        QString note;
        run([&](BannerWindowClass *b) {
            fieldEnabled = b->EditField1->isEnabled();
            saveEnabled = b->SaveButton->isEnabled();
            note = b->StaticText2->text();
            b->grab().save(QStringLiteral("/tmp/bannerwindow-unread.png"));
            QVERIFY(b->StaticText2->fontMetrics().horizontalAdvance(note) <= b->StaticText2->width());
            b->SaveButton->click();
            QTest::keyClick(b->PushButton1, Qt::Key_S, Qt::ControlModifier);
        });
        QVERIFY(!fieldEnabled);
        QVERIFY(!saveEnabled);
        QCOMPARE(note, QStringLiteral("The banner could not be read"));
        QTest::qWait(100);
        QCOMPARE(bench.radio().rawReceived(), garbled ? kRead : QByteArray());
        QCOMPARE(bench.bank3().mid(240, 7), QByteArray("KEEP ME"));
    }

    // A write the radio does not answer: said so, the window stays with the
    // text, and nothing more is sent after it.
    void unansweredWriteKeepsTheWindow()
    {
        QVERIFY(bench.start());
        bench.storeBanner("OLD");
        bench.radio().setFailCount("EW03F3", 1, FakeRadio::Failure::Silent);
        bool stayed = false;
        QString text;
        run([&](BannerWindowClass *b) {
            QPointer<BannerWindowClass> guard(b);
            b->EditField1->setText(QStringLiteral("NEW"));
            b->SaveButton->click();
            stayed = guard && guard->isVisible();
            if (guard) {
                text = guard->EditField1->text();
                guard->SaveButton->click();   // again: answered this time
            }
        });
        QVERIFY(stayed);
        QCOMPARE(text, QStringLiteral("NEW"));
        QCOMPARE(bench.boxes().size(), 1);
        QVERIFY(bench.boxes().first().startsWith(QStringLiteral("The ZP4 did not answer the banner write")));
        QCOMPARE(bench.rec->beeps, 1);
        QTRY_COMPARE(bench.radio().commands(),
                     (QList<QByteArray>{"ER03F010FD;", "EW03F3010009;", "EW03F3010009;", "EW03F0034E455720;"}));
        QCOMPARE(bench.bank3().mid(240, 4), QByteArray("NEW\0", 4));
    }

    void fieldAdmitsPrintableAsciiInCapitals()
    {
        QVERIFY(bench.start());
        QStringList seen;
        run([&](BannerWindowClass *b) {
            QLineEdit *f = b->EditField1;
            f->clear();
            QTest::keyClicks(f, QStringLiteral("ab"));
            QKeyEvent accented(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("\u00e9"));
            QApplication::sendEvent(f, &accented);
            QTest::keyClicks(f, QStringLiteral(" 1~"));
            seen << f->text();
            f->insert(QStringLiteral("x\ty\u20ac\u00df"));   // pasted or dropped
            seen << f->text();
            QApplication::clipboard()->setText(QStringLiteral("zz"));
            QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);   // Ctrl keys do nothing here
            seen << f->text();
            f->setText(QStringLiteral("ABCDEFGHIJKLMNOP"));
            f->selectAll();
            QTest::keyClick(f, Qt::Key_Q);
            QTest::keyClick(f, Qt::Key_Delete);
            seen << f->text();
            f->setCursorPosition(16);
            QTest::keyClick(f, Qt::Key_Backspace);
            seen << f->text();
        });
        QCOMPARE(seen, (QStringList{QStringLiteral("AB 1~"), QStringLiteral("AB 1~XY"), QStringLiteral("AB 1~XY"),
                                    QStringLiteral("ABCDEFGHIJKLMNOP"), QStringLiteral("ABCDEFGHIJKLMNO")}));
    }

    void ctrlSSavesOnceFromAnyControl()
    {
        QVERIFY(bench.start());
        run([&](BannerWindowClass *b) {
            b->EditField1->setText(QStringLiteral("K"));
            b->PushButton1->setFocus();
            QTest::keyClick(b->PushButton1, Qt::Key_S, Qt::ControlModifier);
        });
        QTRY_COMPARE(wireAfterRead(), QByteArray("EW03F101000B;EW03F0014BC1;"));
    }

    // The close box while a write waits for its reply: the write ends first,
    // then the window closes.
    void closeBoxDuringTheWrite()
    {
        QVERIFY(bench.start());
        bool stayedOpen = false;
        run([&](BannerWindowClass *b) {
            QPointer<BannerWindowClass> guard(b);
            b->EditField1->setText(QStringLiteral("CQ"));
            bench.radio().setDelay(150);
            QTimer::singleShot(50, b, [&] {
                guard->close();
                stayedOpen = guard && guard->isVisible() && !guard->PushButton1->isEnabled();
            });
            b->SaveButton->click();
        });
        QVERIFY(stayedOpen);
        QTRY_COMPARE(wireAfterRead(), QByteArray("EW03F201000A;EW03F002435177;"));
        QVERIFY(BannerWindowClass::openWindow() == nullptr);
    }

    void byteWriteCommand()
    {
        QCOMPARE(BannerWindowClass::WriteBannerCommand(3, 240, 65), QByteArray("LDPW003.240.065;"));
        QCOMPARE(BannerWindowClass::WriteBannerCommand(131, 1000, 7), QByteArray("LDPW131.1000.007;"));
    }
};

QTEST_MAIN(TestBannerWindow)
#include "tst_bannerwindow.moc"

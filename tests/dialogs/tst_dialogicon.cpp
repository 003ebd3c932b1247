// The dialog icon: read once per run, masked, and optional.
#include "DialogTestSupport.h"

#include "about/AboutWindow.h"
#include "app/Window1.h"
#include "dialogs/DialogIcon.h"
#include "dialogs/MessageChoice.h"
#include "dialogs/MyMsgBoxWin.h"
#include "dialogs/MyYesWindow.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace DialogTest;

namespace {

// Opens and closes the four dialogs that show the icon (the message box,
// the two questions and the About box) and returns the pictures their
// canvases showed.
QList<QPixmap> openTheIconDialogs()
{
    // The message box is shown, its picture taken, and closed with its button.
    QList<QPixmap> shown;
    MyMsgBoxWin()->MyMsgBoxText->setText(QStringLiteral("hello"));
    MyMsgBoxWin()->Show();
    shown << MyMsgBoxWin()->Canvas1->pixmap();
    QTest::mouseClick(MyMsgBoxWin()->PushButton1, Qt::LeftButton);

    // Both modal dialogs are answered by this one handler, which takes the Canvas1 picture and
    // clicks YesButton, so the list ends with four pictures.
    answerModal([&](QDialog *dialog) {
        shown << dialog->findChild<QLabel *>(QStringLiteral("Canvas1"))->pixmap();
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("YesButton")), Qt::LeftButton);
    });
    MyYesWindow()->ShowModal();
    MessageChoice()->ShowModal();
    AboutWindow()->Show();
    shown << AboutWindow()->Canvas1->pixmap();
    // The About box is closed and deleted, so the next round makes a new one.
    AboutWindow()->close();
    flushDeletes();
    return shown;
}

// RGB32 has no alpha, so any transparency in the result comes from the mask alone.
QImage filled(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

class TestDialogIcon : public QObject {
    Q_OBJECT
private slots:
    // A fresh set of hooks for each test, so modal dialogs and boxes are answered and recorded
    // anew.
    void init() { TestHooks::install(); }
    void cleanup()
    {
        // Back to the built-in pictures after each test, with closed dialogs deleted.
        DialogIcon::setPictureFolder(QString());
        flushDeletes();
    }

    // Two rounds give eight pictures; each file is read only once, and every picture shares the
    // cache key of icon48(), one shared pixmap.
    void filesAreReadOncePerRun()
    {
        DialogIcon::setPictureFolder(QString()); // the built-in pictures, nothing cached
        DialogIcon::fileReads().clear();
        const QList<QPixmap> first = openTheIconDialogs();
        const QList<QPixmap> again = openTheIconDialogs();
        QCOMPARE(DialogIcon::fileReads(), (QStringList{QStringLiteral("icon-48.png"), QStringLiteral("icon-481.png")}));
        QCOMPARE(first.size() + again.size(), 8);
        for (const QPixmap &p : first + again) {
            QVERIFY(!p.isNull());
            QCOMPARE(p.cacheKey(), icon48().cacheKey()); // one shared picture
        }
    }

    // The built-in 48 by 48 icon has alpha: its bottom-left corner is transparent and a point
    // inside the drawing is opaque.
    void builtInIconIsMasked()
    {
        DialogIcon::setPictureFolder(QString());
        const QImage icon = icon48().toImage();
        QCOMPARE(icon.size(), QSize(48, 48));
        QVERIFY(icon.hasAlphaChannel());
        QCOMPARE(qAlpha(icon.pixel(0, 47)), 0);    // outside the drawing: transparent
        QCOMPARE(qAlpha(icon.pixel(24, 40)), 255); // the radio's body: opaque
        QCOMPARE(icon48mask().size(), QSize(48, 48));
    }

    // Each mask grey becomes the alpha: black 0, white 255, grey 128 gives 128; pixels outside the
    // smaller mask stay opaque and colours are kept.
    void maskGreyIsOpacity()
    {
        QImage mask(3, 1, QImage::Format_Grayscale8);
        mask.setPixel(0, 0, qRgb(0, 0, 0));
        mask.setPixel(1, 0, qRgb(255, 255, 255));
        mask.setPixel(2, 0, qRgb(128, 128, 128));
        const QImage out = DialogIcon::applyMask(filled(4, 2, qRgb(200, 10, 10)), mask);
        QCOMPARE(qAlpha(out.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(out.pixel(1, 0)), 255);
        QCOMPARE(qAlpha(out.pixel(2, 0)), 128);
        QCOMPARE(qAlpha(out.pixel(3, 0)), 255); // beyond the mask: opaque
        QCOMPARE(qAlpha(out.pixel(0, 1)), 255);
        QCOMPARE(qRed(out.pixel(1, 0)), 200);

        // An empty mask leaves the image opaque; an empty image stays empty.
        QCOMPARE(qAlpha(DialogIcon::applyMask(filled(2, 2, qRgb(1, 2, 3)), QImage()).pixel(1, 1)), 255);
        QVERIFY(DialogIcon::applyMask(QImage(), mask).isNull());
    }

    void missingPicturesLeaveTheDialogsWorking_data()
    {
        QTest::addColumn<bool>("withIcon");
        QTest::addColumn<bool>("withMask");
        QTest::newRow("both missing") << false << false;
        QTest::newRow("mask missing") << true << false;
        QTest::newRow("icon missing") << false << true;
        // Same files as "icon missing", but the test then writes text into icon-48.png, so the
        // icon exists and cannot be read.
        QTest::newRow("unreadable icon") << false << true;
    }
    // Whatever is missing, all four dialogs still open and are answered; pictures are empty
    // without a readable icon and unmasked without the mask.
    void missingPicturesLeaveTheDialogsWorking()
    {
        QFETCH(bool, withIcon);
        QFETCH(bool, withMask);
        QTemporaryDir dir;
        for (const QString &name : {QStringLiteral("icon-48.png"), QStringLiteral("icon-481.png")}) {
            const bool copy = name == QLatin1String("icon-48.png") ? withIcon : withMask;
            if (copy)
                QVERIFY(QFile::copy(QStringLiteral(":/pictures/") + name, dir.filePath(name)));
        }
        if (QString::fromLatin1(QTest::currentDataTag()) == QLatin1String("unreadable icon")) {
            QFile junk(dir.filePath(QStringLiteral("icon-48.png")));
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write("not a picture");
        }
        DialogIcon::setPictureFolder(dir.path());
        DialogIcon::fileReads().clear();

        const QList<QPixmap> shown = openTheIconDialogs();
        QCOMPARE(shown.size(), 4); // every dialog opened and answered
        QCOMPARE(Window1()->m_MyYesWindowResponse, true);
        QCOMPARE(Window1()->m_ChoicePressed, qint64(0));
        for (const QPixmap &p : shown)
            QCOMPARE(p.isNull(), !withIcon);
        if (withIcon) // shown unmasked
            QCOMPARE(qAlpha(shown.first().toImage().pixel(0, 47)), 255);
        // Read once, missing or not (the mask is only wanted for a readable icon).
        QCOMPARE(DialogIcon::fileReads().size(), withIcon ? 2 : 1);
    }
};

QTEST_MAIN(TestDialogIcon)
#include "tst_dialogicon.moc"

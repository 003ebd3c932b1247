// The file readers open regular files only: a FIFO (or a device, or a
// folder) under a name the program reads is refused at once with its reason
// instead of blocking the window's thread; the preferences file also has a
// size cap, and a refused preferences file is never written over.
#include "about/BusyWheel.h"
#include "about/WindowParts.h"
#include "app/EasyPrefs.h"
#include "config/ConfigFile.h"
#include "platform/HelpViewer.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <sys/stat.h>

namespace {

bool makeFifo(const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

class TestRegularFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QElapsedTimer clock;

    QString path(const QString &name) const { return dir.filePath(name); }

private slots:
    void init() { clock.start(); }
    // Nothing here may wait: a blocked open would never come back at all.
    void cleanup() { QVERIFY(clock.elapsed() < 5000); }

    void opensWhatItMay_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("reason");
        QTest::newRow("regular file") << "plain.txt" << true << "";
        QTest::newRow("link to a regular file") << "link.txt" << true << "";
        QTest::newRow("FIFO") << "pipe.ZP4Config" << false << "it is not a regular file";
        QTest::newRow("link to a FIFO") << "pipelink" << false << "it is not a regular file";
        QTest::newRow("folder") << "folder" << false << "it is not a regular file";
        QTest::newRow("device") << "/dev/null" << false << "it is not a regular file";
        QTest::newRow("missing") << "missing.txt" << false << "it does not exist";
    }
    void opensWhatItMay()
    {
        QFETCH(QString, name);
        QFETCH(bool, opens);
        QFETCH(QString, reason);
        QVERIFY(writeFile(path("plain.txt"), "text"));
        QFile::link(path("plain.txt"), path("link.txt"));
        QVERIFY(QFileInfo::exists(path("pipe.ZP4Config")) || makeFifo(path("pipe.ZP4Config")));
        QFile::link(path("pipe.ZP4Config"), path("pipelink"));
        QDir(dir.path()).mkpath(QStringLiteral("folder"));

        const QString full = name.startsWith(QLatin1Char('/')) ? name : path(name);
        QFile file(full);
        QString why;
        QCOMPARE(RegularFile::openForReading(file, &why), opens);
        QCOMPARE(why, reason);
        QCOMPARE(file.isOpen(), opens);
        QCOMPARE(file.fileName(), full);   // messages name the file
        if (opens)
            QCOMPARE(file.readAll(), QByteArray("text"));
    }

    // The configuration restore: a FIFO chosen as the file is refused with a
    // message saying so.
    void restoreFileFifo()
    {
        const QString fifo = path("SN00815.2025-03-05.ZP4Config");
        QVERIFY(makeFifo(fifo));
        const SaveRestoreZP4Config::ConfigFileContents contents = SaveRestoreZP4Config::ReadConfigFile(fifo);
        QVERIFY(!contents.ok());
        QVERIFY(contents.reason.contains(QStringLiteral("not a regular file")));
        QVERIFY(!contents.messages.isEmpty());
        QVERIFY(contents.messages.first().contains(QStringLiteral("not a regular file")));
        QVERIFY(contents.writes.isEmpty());
    }

    // The preferences file: a FIFO or an oversized file is not read, the
    // program says why, runs on its defaults, and leaves the file alone.
    void preferencesFile_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::addColumn<QString>("reason");
        QTest::newRow("FIFO") << true << "it is not a regular file";
        QTest::newRow("too large") << false << "it is far too large to be a preferences file";
    }
    void preferencesFile()
    {
        QFETCH(bool, fifo);
        QFETCH(QString, reason);
        const QByteArray savedHome = qgetenv("HOME");
        QTemporaryDir home;
        qputenv("HOME", home.path().toLocal8Bit());
        const QString prefs = QDir(home.path()).filePath(QStringLiteral(".ZP4UtilPrefs"));
        QByteArray big;
        if (fifo) {
            QVERIFY(makeFifo(prefs));
        } else {
            big = "Tab\n3\n" + QByteArray(EasyPrefs::maxFileBytes, 'x');
            QVERIFY(writeFile(prefs, big));
        }
        EasyPrefs::reset();
        EasyPrefs::InitPrefFile(QStringLiteral(".ZP4UtilPrefs"));
        QVERIFY(EasyPrefs::loadProblem.contains(reason));
        QVERIFY(EasyPrefs::loadProblem.contains(QStringLiteral(".ZP4UtilPrefs")));
        QVERIFY(EasyPrefs::prefNames.isEmpty());
        QCOMPARE(EasyPrefs::GetPrefNumber(QStringLiteral("Tab"), 0), qint64(0));
        // Closing the program does not replace the file it could not read.
        EasyPrefs::SetPrefNumber(QStringLiteral("Tab"), 1);
        QVERIFY(!EasyPrefs::WritePrefsFile());
        QFileInfo info(prefs);
        if (fifo) {
            QVERIFY(!info.isFile() && info.exists());
        } else {
            QFile file(prefs);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.size(), qint64(big.size()));
        }
        // A sound file reads as ever, and clears the complaint.
        QFile::remove(prefs);
        QVERIFY(writeFile(prefs, "Tab\n3\n"));
        EasyPrefs::reset();
        EasyPrefs::InitPrefFile(QStringLiteral(".ZP4UtilPrefs"));
        QCOMPARE(EasyPrefs::loadProblem, QString());
        QCOMPARE(EasyPrefs::GetPrefNumber(QStringLiteral("Tab"), 0), qint64(3));
        QVERIFY(EasyPrefs::WritePrefsFile());
        EasyPrefs::reset();
        qputenv("HOME", savedHome);
    }

    // The licence viewer's loader and the help pages refuse a FIFO too.
    void documentAndHelpPage()
    {
        const QString fifo = path("License.rtf");
        QVERIFY(makeFifo(fifo));
        QTextEdit area;
        About::BusyWheel wheel;
        QCOMPARE(About::loadDocument(fifo, &area, &wheel), About::Loaded::Missing);
        const QString page = path("Page.htm");
        QVERIFY(makeFifo(page));
        QCOMPARE(HelpViewer::pageText(page), QString());
    }
};

QTEST_MAIN(TestRegularFile)
#include "tst_regularfile.moc"

// The preferences store: file format, lookups, conversions, and the two
// safety rules (atomic rewrite, no line break inside a value).
#include "app/EasyPrefs.h"
#include "macros/MacroFields.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Exercises the static EasyPrefs store against a preferences file kept in a fresh temporary HOME
// for each test. A test writes raw bytes with WriteRaw and has InitPrefFile parse them, or lets
// InitPrefFile create the file itself. It then reads or sets values through the typed getters and
// setters, calls WritePrefsFile, and compares the exact bytes on disk through ReadRaw. The file
// holds alternating key and value lines. init points HOME at a new QTemporaryDir and resets the
// store before every test, and cleanupTestCase restores the HOME saved in initTestCase.
class TestPrefs : public QObject {
    Q_OBJECT
    QTemporaryDir *home = nullptr;
    // The HOME value seen at start, put back after the last test so the process environment ends
    // as it began.
    QByteArray savedHome;

    // Resolves a name inside the current temporary home; home is null outside init and cleanup, so
    // this is only usable inside a test.
    QString PathOf(const QString &name) const { return QDir(home->path()).filePath(name); }
    void WriteRaw(const QByteArray &data, const QString &name = QStringLiteral(".ZP4UtilPrefs"))
    {
        QFile f(PathOf(name));
        // QVERIFY in a void helper only returns from the helper: a failed open is recorded as a
        // failure, but the calling test goes on.
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The QFile closes when f leaves scope, so the bytes are on disk before the caller loads
        // or reads them.
        f.write(data);
    }
    QByteArray ReadRaw(const QString &name = QStringLiteral(".ZP4UtilPrefs")) const
    {
        QFile f(PathOf(name));
        // A missing file yields the "<missing>" marker rather than an empty array, so it can never
        // compare equal to an expected empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void Load(const QByteArray &data)
    {
        WriteRaw(data);
        // Uses the same name as WriteRaw's default, so the store parses exactly the bytes just
        // written.
        EasyPrefs::InitPrefFile(QStringLiteral(".ZP4UtilPrefs"));
    }

private slots:
    void initTestCase() { savedHome = qgetenv("HOME"); }
    void cleanupTestCase() { qputenv("HOME", savedHome); }

    void init()
    {
        home = new QTemporaryDir;
        QVERIFY(home->isValid());
        // HOME must be set before InitPrefFile runs, because prefFile is expected to resolve under
        // this directory.
        qputenv("HOME", home->path().toLocal8Bit());
        // Each test starts from the store's initial state, not the keys left by the previous test.
        EasyPrefs::reset();
    }
    void cleanup()
    {
        // Deleting the QTemporaryDir removes the directory and every file written into it.
        delete home;
        home = nullptr;
    }

    void absentFileIsCreatedEmpty()
    {
        // The fresh home has no preferences file, so this call creates an empty one.
        EasyPrefs::InitPrefFile(QStringLiteral(".ZP4UtilPrefs"));
        QCOMPARE(EasyPrefs::prefFile, PathOf(QStringLiteral(".ZP4UtilPrefs")));
        QCOMPARE(ReadRaw(), QByteArray());
        // An absent key returns the caller's default from every getter.
        QCOMPARE(EasyPrefs::GetPrefString(QStringLiteral("PortField"), QStringLiteral("/dev/ttyUSB0")),
                 QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(EasyPrefs::GetPrefNumber(QStringLiteral("NetworkPort"), 8899), qint64(8899));
        QCOMPARE(EasyPrefs::GetPrefBoolean(QStringLiteral("Verbose"), true), true);
        // Reading never adds a key.
        QVERIFY(EasyPrefs::prefNames.isEmpty());
        // With no keys the rewrite produces zero bytes, not a blank line.
        QVERIFY(EasyPrefs::WritePrefsFile());
        QCOMPARE(ReadRaw(), QByteArray());
    }

    void oddLineCountGivesTheLastKeyAnEmptyValue()
    {
        // Three lines pair up as Verbose=true and then Tab with no value line; Tab is still kept,
        // with an empty value.
        Load("Verbose\ntrue\nTab\n");
        QCOMPARE(EasyPrefs::prefNames, QStringList({"Verbose", "Tab"}));
        QCOMPARE(EasyPrefs::GetPrefString(QStringLiteral("Tab"), QStringLiteral("x")), QString());
        // The key exists with an empty value, so the result is 0 rather than the default 3.
        QCOMPARE(EasyPrefs::GetPrefNumber(QStringLiteral("Tab"), 3), qint64(0));
        QVERIFY(EasyPrefs::WritePrefsFile());
        // The rewrite adds an empty line for Tab's value, so the file ends with two line feeds.
        QCOMPARE(ReadRaw(), QByteArray("Verbose\ntrue\nTab\n\n"));
    }

    void keysIgnoreCaseAndKeepTheirSpelling()
    {
        Load("portcheck\nfalse\n");
        QCOMPARE(EasyPrefs::GetPrefBoolean(QStringLiteral("PortCheck"), true), false);
        // The lowercase stored key matches PortCheck, so this replaces its value rather than
        // adding a second key.
        EasyPrefs::SetPrefBoolean(QStringLiteral("PortCheck"), true);
        QVERIFY(EasyPrefs::WritePrefsFile());
        // The stored spelling "portcheck" is kept, not the spelling passed to the setter.
        QCOMPARE(ReadRaw(), QByteArray("portcheck\ntrue\n"));
    }

    void duplicatesUnknownKeysAndBlankKeysStayInPlace()
    {
        // Parses as Tab=1, Mystery="keep me", an empty key holding "blank key", TAB=2 and
        // ConfigFolderPath=/x/y/; the lookup finds the first matching key, so the result is 1, not
        // TAB's 2.
        Load("Tab\n1\nMystery\nkeep me\n\nblank key\nTAB\n2\nConfigFolderPath\n/x/y/\n");
        QCOMPARE(EasyPrefs::GetPrefNumber(QStringLiteral("Tab"), 0), qint64(1));
        EasyPrefs::SetPrefNumber(QStringLiteral("Tab"), 3);
        EasyPrefs::SetPrefNumber(QStringLiteral("winLEFT"), -12);
        EasyPrefs::SetPrefString(QStringLiteral("PortName"), QStringLiteral("ttyUSB0"));
        QVERIFY(EasyPrefs::WritePrefsFile());
        // Only the first Tab value changes. The duplicate TAB, the unknown key and the blank key
        // are written back where they were, and the new keys are appended in the order they were
        // set.
        QCOMPARE(ReadRaw(), QByteArray("Tab\n3\nMystery\nkeep me\n\nblank key\nTAB\n2\nConfigFolderPath\n/x/y/\n"
                                       "winLEFT\n-12\nPortName\nttyUSB0\n"));
    }

    // Any value that does not parse, is not finite or lies outside qint64 reads as 0. Fractions
    // are cut toward zero and surrounding blanks are ignored; 9223372036854775808 is one past the
    // qint64 maximum.
    void numbers_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("plain") << QByteArray("8899") << qint64(8899);
        QTest::newRow("negative") << QByteArray("-12") << qint64(-12);
        QTest::newRow("empty is 0, not the default") << QByteArray("") << qint64(0);
        QTest::newRow("fraction truncates") << QByteArray("12.9") << qint64(12);
        QTest::newRow("negative fraction toward zero") << QByteArray("-12.9") << qint64(-12);
        QTest::newRow("blanks around") << QByteArray(" 42 ") << qint64(42);
        QTest::newRow("not a number") << QByteArray("abc") << qint64(0);
        QTest::newRow("too large") << QByteArray("1e30") << qint64(0);
        QTest::newRow("too small") << QByteArray("-1e30") << qint64(0);
        QTest::newRow("2^63") << QByteArray("9223372036854775808") << qint64(0);
        QTest::newRow("not finite") << QByteArray("inf") << qint64(0);
        QTest::newRow("nan") << QByteArray("nan") << qint64(0);
    }
    void numbers()
    {
        QFETCH(QByteArray, stored);
        QFETCH(qint64, expected);
        Load("NetworkPort\n" + stored + "\n");
        QCOMPARE(EasyPrefs::GetPrefNumber(QStringLiteral("NetworkPort"), 8899), expected);
        // The default applies only when the key is absent, never to a present value that fails to
        // convert.
        QCOMPARE(EasyPrefs::GetPrefNumber(QStringLiteral("Absent"), 8899), qint64(8899));
    }

    // Only 1 to 65535 is accepted as a port; 0, negatives and larger values read as 0, including
    // one whose low 32 bits would give a valid port.
    void portNumbers_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("8899") << QByteArray("8899") << qint64(8899);
        QTest::newRow("1") << QByteArray("1") << qint64(1);
        QTest::newRow("65535") << QByteArray("65535") << qint64(65535);
        QTest::newRow("65536") << QByteArray("65536") << qint64(0);
        QTest::newRow("0") << QByteArray("0") << qint64(0);
        QTest::newRow("-1") << QByteArray("-1") << qint64(0);
        QTest::newRow("4294975195") << QByteArray("4294975195") << qint64(0);   // 2^32 + 8899
    }
    void portNumbers()
    {
        QFETCH(QByteArray, stored);
        QFETCH(qint64, expected);
        Load("NetworkPort\n" + stored + "\n");
        QCOMPARE(EasyPrefs::GetPrefPortNumber(QStringLiteral("NetworkPort"), 8899), expected);
        QCOMPARE(EasyPrefs::GetPrefPortNumber(QStringLiteral("Absent"), 8899), qint64(8899));
    }

    // Only "true" in any letter case reads as true. "1", "yes" and an empty value read false, and
    // only an absent key yields the default.
    void booleans_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("TRUE") << QByteArray("TRUE") << true;
        QTest::newRow("tRuE") << QByteArray("tRuE") << true;
        QTest::newRow("1 is not true") << QByteArray("1") << false;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("yes") << QByteArray("yes") << false;
    }
    void booleans()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, expected);
        Load("Verbose\n" + stored + "\n");
        QCOMPARE(EasyPrefs::GetPrefBoolean(QStringLiteral("Verbose"), true), expected);
        QCOMPARE(EasyPrefs::GetPrefBoolean(QStringLiteral("Absent"), true), true);
        QCOMPARE(EasyPrefs::GetPrefBoolean(QStringLiteral("Absent"), false), false);
    }

    void setOperationsStoreTheirText()
    {
        EasyPrefs::InitPrefFile(QStringLiteral(".ZP4UtilPrefs"));
        EasyPrefs::SetPrefBoolean(QStringLiteral("PortCheck"), false);
        EasyPrefs::SetPrefNumber(QStringLiteral("NetworkPort"), 8899);
        EasyPrefs::SetPrefString(QStringLiteral("PortField"), QStringLiteral("/dev/ttyUSB0"));
        // Setting PortCheck a second time replaces its value in place, so it stays first in the
        // file.
        EasyPrefs::SetPrefBoolean(QStringLiteral("PortCheck"), true);
        QVERIFY(EasyPrefs::WritePrefsFile());
        QCOMPARE(ReadRaw(), QByteArray("PortCheck\ntrue\nNetworkPort\n8899\nPortField\n/dev/ttyUSB0\n"));
        // UTF-8 both ways.
        EasyPrefs::SetPrefString(QStringLiteral("FolderPath"), QStringLiteral("/home/jörg/Halvex/"));
        QVERIFY(EasyPrefs::WritePrefsFile());
        // Resetting and reloading from disk checks that the non-ASCII path survives a write and a
        // read.
        EasyPrefs::reset();
        EasyPrefs::InitPrefFile(QStringLiteral(".ZP4UtilPrefs"));
        QCOMPARE(EasyPrefs::GetPrefString(QStringLiteral("FolderPath"), QString()), QStringLiteral("/home/jörg/Halvex/"));
    }

    void carriageReturnsBeforeLineFeedsAreDropped()
    {
        // Each carriage return before a line feed is dropped on load.
        Load("PortName\r\nttyUSB0\r\nTab\r\n3\r\n");
        QCOMPARE(EasyPrefs::GetPrefString(QStringLiteral("PortName"), QString()), QStringLiteral("ttyUSB0"));
        QCOMPARE(EasyPrefs::GetPrefNumber(QStringLiteral("Tab"), 0), qint64(3));
        QVERIFY(EasyPrefs::WritePrefsFile());
        // The rewrite ends lines with a bare line feed.
        QCOMPARE(ReadRaw(), QByteArray("PortName\nttyUSB0\nTab\n3\n"));
    }

    void aLineBreakInAValueCannotPlantKeys()
    {
        Load("First\n0\n");
        // A pasted macro command holding line breaks.
        EasyPrefs::SetPrefString(QStringLiteral("Macro1Command"), QStringLiteral("FA;\nFirst\r\n1"));
        EasyPrefs::SetPrefString(QStringLiteral("Macro2Button"), QStringLiteral("Two"));
        QVERIFY(EasyPrefs::WritePrefsFile());
        // Each CR and LF becomes a blank, so "\r\n" turns into two blanks and the command stays on
        // one line.
        QCOMPARE(ReadRaw(), QByteArray("First\n0\nMacro1Command\nFA; First  1\nMacro2Button\nTwo\n"));
        EasyPrefs::reset();
        EasyPrefs::InitPrefFile(QStringLiteral(".ZP4UtilPrefs"));
        // After reloading, First still holds 0 and only three keys exist, so no key was planted.
        QCOMPARE(EasyPrefs::GetPrefNumber(QStringLiteral("First"), 5), qint64(0));
        QCOMPARE(EasyPrefs::GetPrefString(QStringLiteral("Macro2Button"), QString()), QStringLiteral("Two"));
        QCOMPARE(EasyPrefs::prefNames.size(), 3);
    }

    void aFailedWriteLeavesThePreviousFileWhole()
    {
        // A name of 250 characters exists, but the temporary file beside it
        // cannot be made (its name would pass the 255-byte limit): the write
        // fails the way a full disk or a crash would.
        const QString name = QStringLiteral(".") + QString(249, QLatin1Char('p'));
        const QByteArray before("Verbose\ntrue\nFirst\n1\n");
        WriteRaw(before, name);
        EasyPrefs::InitPrefFile(name);
        EasyPrefs::SetPrefBoolean(QStringLiteral("Verbose"), false);
        // The rewrite reports failure rather than leaving a partial file.
        QVERIFY(!EasyPrefs::WritePrefsFile());
        QCOMPARE(ReadRaw(name), before);
        // Only the original file remains, so no half-written temporary file is left beside it.
        QCOMPARE(QDir(home->path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // The largest file the program makes: sixteen macro labels and sixteen
    // commands as long as a field takes them, every character three bytes
    // in UTF-8, beside the other settings. The next start reads it whole.
    void theLargestFileTheProgramMakesLoads()
    {
        Load("First\n1\nNetworkIP\n127.0.0.1\n");
        EasyPrefs::SetPrefString(QStringLiteral("FolderPath"), QStringLiteral("/home/ham/Halvex/ZP4_Firmware/"));
        QStringList values;
        // i runs over 0 to 31, with labels for i below 16 and commands from 16 up; i % 16 + 1
        // gives the numbers 1 to 16, so i = 17 becomes Macro2Command.
        for (int i = 0; i < 32; ++i) {
            // Each value uses its own character, so a value read back under the wrong key would
            // not compare equal.
            values << QString(MacroLineEdit::kLongestText, QChar(0x4E00 + i));
            EasyPrefs::SetPrefString(QStringLiteral("Macro%1%2").arg(i % 16 + 1).arg(i < 16 ? "Button" : "Command"),
                                     values.last());
        }
        QVERIFY(EasyPrefs::WritePrefsFile());
        QVERIFY(ReadRaw().size() > 3 * 1000 * 1000);

        EasyPrefs::reset();
        EasyPrefs::InitPrefFile(QStringLiteral(".ZP4UtilPrefs"));
        // An empty loadProblem means the load reported nothing wrong.
        QCOMPARE(EasyPrefs::loadProblem, QString());
        QCOMPARE(EasyPrefs::GetPrefString(QStringLiteral("NetworkIP"), QString()), QStringLiteral("127.0.0.1"));
        QCOMPARE(EasyPrefs::GetPrefString(QStringLiteral("FolderPath"), QString()),
                 QStringLiteral("/home/ham/Halvex/ZP4_Firmware/"));
        QCOMPARE(EasyPrefs::GetPrefString(QStringLiteral("Macro1Button"), QString()), values.at(0));
        QCOMPARE(EasyPrefs::GetPrefString(QStringLiteral("Macro16Command"), QString()), values.at(31));
    }

    // A file larger than the store reads is never written: the previous
    // file stays, and the next start reads it.
    void aFileTooLargeToReadIsNotWritten()
    {
        const QByteArray before("Verbose\ntrue\nMystery\n" + QByteArray(1000, 'm') + "\n");
        Load(before);
        // This one value already holds maxFileBytes characters, so the file the store would write
        // exceeds the size it reads.
        EasyPrefs::SetPrefString(QStringLiteral("Mystery"), QString(EasyPrefs::maxFileBytes, QLatin1Char('m')));
        QVERIFY(!EasyPrefs::WritePrefsFile());
        // The refused write leaves the earlier bytes untouched, and the reload below reads them as
        // before.
        QCOMPARE(ReadRaw(), before);
        EasyPrefs::reset();
        EasyPrefs::InitPrefFile(QStringLiteral(".ZP4UtilPrefs"));
        QCOMPARE(EasyPrefs::loadProblem, QString());
        QCOMPARE(EasyPrefs::GetPrefBoolean(QStringLiteral("Verbose"), false), true);
    }

    void aRewriteLeavesNoTemporaryFiles()
    {
        Load("Tab\n1\n");
        EasyPrefs::SetPrefNumber(QStringLiteral("Tab"), 2);
        QVERIFY(EasyPrefs::WritePrefsFile());
        // Only the preferences file is listed, so the temporary file used for the rewrite is gone.
        QCOMPARE(QDir(home->path()).entryList(QDir::Files | QDir::Hidden), QStringList{".ZP4UtilPrefs"});
        QCOMPARE(ReadRaw(), QByteArray("Tab\n2\n"));
    }
};

QTEST_GUILESS_MAIN(TestPrefs)
#include "tst_prefs.moc"

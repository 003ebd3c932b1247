// The firmware folder's names and numbers without a window: which names are
// firmware, revision numbers and their display form, the newest of a list,
// whose release notes the folder and the server hold, and the folder path
// forms.
#include "firmware/FirmwareFiles.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace FirmwareFiles;

class TestFirmwareFiles : public QObject {
    Q_OBJECT

private slots:
    // Rows show that the leading number is read up to the first character that cannot continue it.
    // Blanks before it are skipped, and a sign is kept. '.' is a decimal point, but an exponent is
    // not read: "1e3" gives 1. Text that does not start with a number gives 0.
    void revisionNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::newRow("display form") << "01.07" << 1.07;
        QTest::newRow("file digits") << "0108" << 108.0;
        QTest::newRow("no leading zeros") << "107" << 107.0;
        QTest::newRow("wide") << "102.03" << 102.03;
        QTest::newRow("digits then text") << "0107b" << 107.0;
        QTest::newRow("leading blanks") << "  12" << 12.0;
        QTest::newRow("sign") << "-5" << -5.0;
        QTest::newRow("no exponent") << "1e3" << 1.0;
        QTest::newRow("missing") << "missing" << 0.0;
        QTest::newRow("not identified") << "--" << 0.0;
        QTest::newRow("design text") << "??.??" << 0.0;
        QTest::newRow("not a ZP4") << "N/A" << 0.0;
        QTest::newRow("loading") << "Loading" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        // 400 nines exceed the range of a double, and the expected result is 0, not infinity.
        QTest::newRow("more digits than a number holds") << QString(400, QLatin1Char('9')) << 0.0;
    }
    void revisionNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, number);
        // QCOMPARE on doubles is a fuzzy comparison, so 1.07 and 102.03 match despite binary
        // rounding.
        QCOMPARE(RevisionNumber(text), number);
    }

    void revisionDisplay_data()
    {
        // The number is shown divided by 100, with two decimals and at least two digits before the
        // point: 107 gives "01.07", 5 gives "00.05", and 10203 keeps three digits as "102.03".
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("shown");
        QTest::newRow("107") << 107.0 << "01.07";
        QTest::newRow("5") << 5.0 << "00.05";
        QTest::newRow("1234") << 1234.0 << "12.34";
        QTest::newRow("10203") << 10203.0 << "102.03";
        // A fractional value is first rounded to a whole number: 1.07 rounds to 1, shown as
        // "00.01".
        QTest::newRow("not whole: rounded") << 1.07 << "00.01";
        // 1e20 lies beyond the qint64 range, yet it still gives the exact digits of 1e18.
        QTest::newRow("beyond a 64-bit number") << 1e20 << "1000000000000000000.00";
    }
    void revisionDisplay()
    {
        QFETCH(double, number);
        QFETCH(QString, shown);
        QCOMPARE(RevisionDisplay(number), shown);
    }

    // The newest firmware of a folder listing: names, the revision text as
    // written, and which position wins.
    void newest_data()
    {
        // The prefix and ".hex" are matched in any letter case, but nothing may come before the
        // prefix or after the ending. Revisions are compared as numbers, so 1000 beats 0999. A
        // later name replaces the choice only when its number is strictly greater. The revision is
        // returned as written in the name, e.g. "0108", and names with no digits or 0 are never
        // chosen.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("revision");
        QTest::addColumn<int>("index");   // -1: none chosen
        QTest::newRow("letter case of prefix and ending")
            << QStringList{"zp4fw0107.hex", "ZP4FW0108.HEX", "zp4fwnotes.rtf"} << "0108" << 1;
        QTest::newRow("first of equal numbers wins")
            << QStringList{"zp4fw107.hex", "zp4fw0107.hex"} << "107" << 0;
        QTest::newRow("numbers, not texts") << QStringList{"zp4fw1000.hex", "zp4fw0999.hex"} << "1000" << 0;
        QTest::newRow("nothing above 0")
            << QStringList{"zp4fw.hex", "zp4fw0000.hex", "zp4fwnotes.hex"} << "" << -1;
        QTest::newRow("other endings and prefixes")
            << QStringList{"zp4fw0107.hex.bak", "xzp4fw0107.hex", "zp4fw0107.he", "zp4f.hex"} << "" << -1;
        QTest::newRow("empty list") << QStringList{} << "" << -1;
        QTest::newRow("notes only") << QStringList{"zp4fwnotes.rtf"} << "" << -1;
        QTest::newRow("later and newer") << QStringList{"a.txt", "zp4fw0105.hex", "zp4fw0201.hex"} << "0201" << 2;
    }
    void newest()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, revision);
        QFETCH(int, index);
        // It starts at -1 so that rows where nothing is chosen can expect -1, because the function
        // leaves it unchanged.
        qsizetype chosen = -1;
        QCOMPARE(GetNewestRevision(Prefix(), names, chosen), revision);
        QCOMPARE(chosen, qsizetype(index));
    }

    void noChoiceLeavesTheIndex()
    {
        // Any preset value survives when no name qualifies, so a caller must preset the index
        // itself.
        qsizetype index = 7;
        QVERIFY(GetNewestRevision(Prefix(), {"zp4fw.hex"}, index).isEmpty());
        QCOMPARE(index, qsizetype(7));
    }

    // The server's release notes are those of a folder revision when the
    // server lists them and its newest firmware is that revision.
    void serverNotesFor_data()
    {
        // Listing lines are trimmed of blanks and '\r' before matching. The revision is compared
        // as a number, so 109 matches 0109. The notes name must match in letter case, unlike the
        // firmware names. A name with ';' is not counted as newer firmware.
        QTest::addColumn<QStringList>("listing");
        QTest::addColumn<QString>("revision");
        QTest::addColumn<bool>("theirs");
        QTest::newRow("same revision")
            << QStringList{"zp4fw0108.hex", "zp4fw0109.hex", "zp4fwnotes.rtf"} << "0109" << true;
        QTest::newRow("same number, other digits, lines as listed")
            << QStringList{" zp4fw109.hex\r", "zp4fwnotes.rtf\r"} << "0109" << true;
        QTest::newRow("server newer") << QStringList{"zp4fw0110.hex", "zp4fwnotes.rtf"} << "0109" << false;
        QTest::newRow("server older") << QStringList{"zp4fw0108.hex", "zp4fwnotes.rtf"} << "0109" << false;
        QTest::newRow("no notes listed") << QStringList{"zp4fw0109.hex"} << "0109" << false;
        QTest::newRow("notes in another letter case") << QStringList{"zp4fw0109.hex", "ZP4FWNOTES.RTF"} << "0109" << false;
        QTest::newRow("no firmware listed") << QStringList{"zp4fwnotes.rtf"} << "0109" << false;
        QTest::newRow("a name never fetched is no newer firmware")
            << QStringList{"zp4fw0110;x.hex", "zp4fw0109.hex", "zp4fwnotes.rtf"} << "0109" << true;
    }
    void serverNotesFor()
    {
        QFETCH(QStringList, listing);
        QFETCH(QString, revision);
        QFETCH(bool, theirs);
        QCOMPARE(ServerNotesFor(listing, Prefix(), QStringLiteral(".hex"), revision), theirs);
    }

    // Whether the folder's newest firmware came without its release notes:
    // no notes, or notes older than it. Each entry is a name and its age in
    // minutes; a name ending in "/" is a folder.
    void revisionWithoutNotes_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("revision");   // "" = the notes are its own
        // Notes stored at the same time as the firmware still count as its own. Only the newest
        // firmware is compared with the notes, so an older file stored later changes nothing. A
        // folder named like the notes is not notes, and a folder with no firmware gives "".
        QTest::newRow("notes stored after their firmware") << QStringList{"zp4fw0108.hex=30", "zp4fwnotes.rtf=29"} << "";
        QTest::newRow("stored at the same time") << QStringList{"zp4fw0108.hex=30", "zp4fwnotes.rtf=30"} << "";
        QTest::newRow("newer firmware after the notes")
            << QStringList{"zp4fw0108.hex=30", "zp4fwnotes.rtf=29", "zp4fw0109.hex=10"} << "0109";
        QTest::newRow("no notes") << QStringList{"zp4fw0109.hex=10"} << "0109";
        QTest::newRow("a folder of the notes' name") << QStringList{"zp4fw0109.hex=10", "zp4fwnotes.rtf/=5"} << "0109";
        QTest::newRow("an older firmware stored later does not count")
            << QStringList{"zp4fw0109.hex=30", "zp4fwnotes.rtf=20", "zp4fw0108.hex=10"} << "";
        QTest::newRow("letter case of the firmware name")
            << QStringList{"ZP4FW0110.HEX=10", "zp4fwnotes.rtf=20"} << "0110";
        QTest::newRow("notes only") << QStringList{"zp4fwnotes.rtf=10"} << "";
        QTest::newRow("empty folder") << QStringList{} << "";
    }
    void revisionWithoutNotes()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, revision);
        // Ages are turned into modification times counted back from now: "=30" means 30 minutes
        // ago.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QDateTime now = QDateTime::currentDateTime();
        for (const QString &entry : entries) {
            const QString name = entry.section(QLatin1Char('='), 0, 0);
            const QDateTime when = now.addSecs(-60 * entry.section(QLatin1Char('='), 1).toInt());
            if (name.endsWith(QLatin1Char('/'))) {
                QVERIFY(QDir(folder.path()).mkdir(name.chopped(1)));
                continue;
            }
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The byte is flushed before the time is set; otherwise, writing it when the file
            // closes could move the modification time back to now.
            QVERIFY(file.write("x") == 1 && file.flush());
            QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
        }
        // The same result is required with and without a closing "/".
        QCOMPARE(RevisionWithoutNotes(folder.path()), revision);
        QCOMPARE(RevisionWithoutNotes(folder.path() + QLatin1Char('/')), revision);
    }

    // A typed folder becomes an absolute, cleaned path with its closing "/".
    void typedFolder_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // A relative path is taken from the root, so "fw/new" becomes "/fw/new/". Backslashes
        // count as separators, and doubled slashes, "." and ".." are resolved. The root stays "/",
        // blanks and quotes inside are kept, and an empty or blank entry gives "".
        QTest::newRow("absolute") << "/tmp/fw" << "/tmp/fw/";
        QTest::newRow("closing slash kept once") << "/tmp/fw/" << "/tmp/fw/";
        QTest::newRow("read from the root") << "fw/new" << "/fw/new/";
        QTest::newRow("backslash separates") << "\\fw\\new" << "/fw/new/";
        QTest::newRow("doubled and dotted") << "/tmp//a/./b/../c" << "/tmp/a/c/";
        QTest::newRow("root") << "/" << "/";
        QTest::newRow("blanks kept inside") << "/tmp/my fw \"x\"" << "/tmp/my fw \"x\"/";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blank") << "   " << "";
    }
    void typedFolder()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(TypedFolderPath(typed), stored);
    }

    void folderForms()
    {
        // An empty path stays empty. A relative one is resolved against the current directory, not
        // the root as in TypedFolderPath.
        QCOMPARE(StoredFolderForm(QString()), QString());
        QCOMPARE(StoredFolderForm(QStringLiteral("/a/b/../c")), QStringLiteral("/a/c/"));
        QCOMPARE(StoredFolderForm(QStringLiteral("rel")), QDir::current().absoluteFilePath(QStringLiteral("rel")) + "/");
        // A ":" is part of a Linux folder name, not a separator.
        QCOMPARE(DisplayFolderForm(QStringLiteral("/home/u/fw:1/")), QStringLiteral("/home/u/fw:1/"));
        // The notes file is joined with one "/", whether or not the folder already ends in one.
        QCOMPARE(FileInFolder(QStringLiteral("/a/fw/"), NotesFileName()), QStringLiteral("/a/fw/zp4fwnotes.rtf"));
        QCOMPARE(FileInFolder(QStringLiteral("/a/fw"), NotesFileName()), QStringLiteral("/a/fw/zp4fwnotes.rtf"));
    }
};

// QTEST_APPLESS_MAIN creates no application object, since these functions need no event loop or
// window.
QTEST_APPLESS_MAIN(TestFirmwareFiles)
#include "tst_firmwarefiles.moc"

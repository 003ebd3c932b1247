// The firmware folder on the Firmware tab: the folder check and its newest
// file, "Default", "Browse", a typed folder (created on request), and the
// release notes.
#include "support/TestPictures.h"
#include "FirmwareDesk.h"

#include <QFileDialog>
#include <QKeyEvent>
#include <sys/stat.h>

using namespace ConnectionTest;
using namespace FirmwareTest;

namespace {
// Box text the folder check shows when the stored folder cannot be used. It is compared whole, so
// any change to its wording breaks these tests.
const QString kInvalid = QStringLiteral("The firmware folder path is invalid.  It will be set to the default.");
// Second box, shown after kInvalid when the default folder cannot be made either. Its doubled
// punctuation is part of the compared text.
const QString kNoDefault = QStringLiteral("Unable to create default folder.. Something appears to be wrong with your "
                                          "hard drive!! You may be out of disk space.");
// First line of the create-folder question. The Dialogs recorder stores each question as this
// text, a "|", then the second line that holds the path.
const QString kQuestion = QStringLiteral("The folder path entered does not exist\nDo you want to create this folder?");
} // namespace

// Each test builds its own Desk and forms every path under desk.home. The window, the static
// folder and the chosen-file globals are then checked against those paths.
class TestFirmwareFolder : public QObject {
    Q_OBJECT

    static QString defaultFolder(const Desk &desk) { return desk.home.filePath(QStringLiteral("Halvex/ZP4_Firmware")) + "/"; }

private slots:
    // Runs after every test row. It flushes deferred deletes and pending events so that windows
    // closed by one row are gone before the next row starts.
    void cleanup() { DialogTest_flush(); }

    // ---- the folder check ----

    void newestFile_data()
    {
        // Columns: the files made in the folder, the expected "available" label, the expected
        // chosen file name ("-" when none) and the bare revision digits.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("available");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("revision");
        // Worked case: 0108 beats 0107 whatever the letter case, the upper-case name is kept as
        // found, the notes file is ignored, and the label shows the digits as "01.08".
        QTest::newRow("newest of two, any letter case")
            << QStringList{"zp4fw0107.hex", "ZP4FW0108.HEX", "zp4fwnotes.rtf"} << "01.08" << "ZP4FW0108.HEX" << "0108";
        // A name without digits and revision 0000 both fail to count, so the label stays "missing"
        // and the chosen name is "-".
        QTest::newRow("nothing above 0") << QStringList{"zp4fw.hex", "zp4fw0000.hex"} << "missing" << "-" << "";
        QTest::newRow("notes only") << QStringList{"zp4fwnotes.rtf"} << "missing" << "-" << "";
        QTest::newRow("empty folder") << QStringList{} << "missing" << "-" << "";
    }
    void newestFile()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, available);
        QFETCH(QString, chosen);
        QFETCH(QString, revision);
        Desk desk;
        const QString folder = desk.home.filePath(QStringLiteral("fw")) + "/";
        QVERIFY(MakeFolder(folder, files));
        Window1Class *w = ReadyWith(folder);
        // Turned on first, so the test can see the check turn it off when no firmware is found.
        w->SendZP4Button->setEnabled(true);

        // One call fills three places at once: the label, the static
        // RevisionedFilename::m_mstrPath and hmcuRevision.
        w->Checklocalfiles();
        QCOMPARE(w->MCUavailableText->text(), available);
        QCOMPARE(RevisionedFilename::m_mstrPath, chosen);
        QCOMPARE(w->hmcuRevision, revision);
        QCOMPARE(w->HasRequiredFiles(), chosen != "-");
        // Only a folder without firmware turns "Send Firmware to ZP4" off.
        QCOMPARE(w->SendZP4Button->isEnabled(), chosen != "-");
        // A usable folder is kept exactly as stored, trailing "/" included, in both the field and
        // the global.
        QCOMPARE(w->FolderPath->text(), folder);
        QCOMPARE(Globals::m_FolderPath, folder);
        // A folder that exists but holds no firmware is still valid: no box and no beep.
        QVERIFY(desk.rec->boxes.isEmpty());
        QCOMPARE(desk.rec->beeps, 0);
    }

    void beforeAnyCheckTheFileCountsAsFound()
    {
        Desk desk;
        // Before any check the chosen name is empty, and HasRequiredFiles still answers true; only
        // the "-" set by a check answers false in newestFile.
        QVERIFY(RevisionedFilename::m_mstrPath.isEmpty());
        QVERIFY(ReadyWindow()->HasRequiredFiles());
    }

    // Only regular files are firmware: not a folder, a pipe or a dangling
    // link of that name.
    void onlyRegularFilesCount()
    {
        Desk desk;
        const QString folder = desk.home.filePath(QStringLiteral("fw")) + "/";
        QVERIFY(MakeFolder(folder, {"zp4fw0107.hex"}));
        // A directory named like a higher revision (0199) must not win.
        QVERIFY(QDir().mkpath(folder + "zp4fw0199.hex"));
        // POSIX mkfifo makes a named pipe with mode 0600; a return of 0 means it was created.
        QCOMPARE(::mkfifo(QFile::encodeName(folder + "zp4fw0198.hex").constData(), 0600), 0);
        // QFile::link(target, link): zp4fw0197.hex becomes a symlink to a gone.hex that does not
        // exist.
        QVERIFY(QFile::link(folder + "gone.hex", folder + "zp4fw0197.hex"));
        // A link to a firmware file is that file.
        QVERIFY(MakeFolder(desk.home.filePath(QStringLiteral("elsewhere")), {"real.hex"}));
        // A symlink to a regular file elsewhere counts, and it is reported under the link's own
        // name.
        QVERIFY(QFile::link(desk.home.filePath(QStringLiteral("elsewhere/real.hex")), folder + "zp4fw0108.hex"));
        Window1Class *w = ReadyWith(folder);
        w->Checklocalfiles();
        // Trace: 0199 (directory), 0198 (pipe) and 0197 (dangling link) are skipped, so 0108
        // outranks the real 0107.
        QCOMPARE(RevisionedFilename::m_mstrPath, QStringLiteral("zp4fw0108.hex"));
        QCOMPARE(w->MCUavailableText->text(), QStringLiteral("01.08"));
    }

    // The stored folder cannot be used: the box, then the default folder is
    // made, shown and searched.
    void invalidFolderFallsBackToTheDefault_data()
    {
        // An empty value makes ReadyWith get a null QString, so no folder is stored at all.
        QTest::addColumn<QString>("stored");        // relative to home; "" = empty
        QTest::addColumn<bool>("defaultExists");
        QTest::newRow("deleted folder") << "deleted/" << false;
        QTest::newRow("deleted folder, default there") << "deleted/" << true;
        QTest::newRow("a plain file") << "plain.hex" << false;
        QTest::newRow("empty path") << "" << false;
    }
    void invalidFolderFallsBackToTheDefault()
    {
        QFETCH(QString, stored);
        QFETCH(bool, defaultExists);
        Desk desk;
        if (defaultExists)
            QVERIFY(MakeFolder(defaultFolder(desk), {"zp4fw0203.hex"}));
        // Made and then removed, so the "deleted" path names a folder that no longer exists.
        QVERIFY(MakeFolder(desk.home.filePath(QStringLiteral("deleted"))));
        QVERIFY(QDir(desk.home.filePath(QStringLiteral("deleted"))).removeRecursively());
        // plain.hex as a regular file in home gives the "a plain file" row a path that is not a
        // folder.
        QVERIFY(MakeFolder(desk.home.path(), {"plain.hex"}));
        Window1Class *w = ReadyWith(stored.isEmpty() ? QString() : desk.home.filePath(stored));

        w->Checklocalfiles();
        // Exactly one box and one beep, even when the default folder already existed.
        QCOMPARE(desk.boxTexts(), QStringList{kInvalid});
        QCOMPARE(desk.rec->beeps, 1);
        // The default folder must exist after the check, including when it had to be created.
        QVERIFY(QFileInfo(defaultFolder(desk)).isDir());
        QCOMPARE(Globals::m_FolderPath, defaultFolder(desk));
        QCOMPARE(w->FolderPath->text(), defaultFolder(desk));
        // When the default folder was pre-filled with 0203 it is searched at once and shows
        // "02.03"; otherwise the label reads "missing".
        QCOMPARE(w->MCUavailableText->text(), defaultExists ? QStringLiteral("02.03") : QStringLiteral("missing"));
        QCOMPARE(w->HasRequiredFiles(), defaultExists);
    }

    void noHomeFolderChangesNothing()
    {
        Desk desk;
        const QString folder = desk.home.filePath(QStringLiteral("fw")) + "/";
        QVERIFY(MakeFolder(folder, {"zp4fw0107.hex"}));
        Window1Class *w = ReadyWith(folder);
        w->Checklocalfiles();
        QCOMPARE(w->MCUavailableText->text(), QStringLiteral("01.07"));

        // The folder is removed so the stored path turns invalid for the second check.
        QVERIFY(QDir(folder).removeRecursively());
        qputenv("HOME", desk.home.filePath(QStringLiteral("no-such-home")).toLocal8Bit());
        w->Checklocalfiles();
        // Two boxes and two beeps, one for the bad folder and one for the failed default.
        QCOMPARE(desk.boxTexts(), (QStringList{kInvalid, kNoDefault}));
        QCOMPARE(desk.rec->beeps, 2);
        // Nothing changes: the stored folder, the label and the chosen file keep the results of
        // the earlier check even though that folder is gone.
        QCOMPARE(Globals::m_FolderPath, folder);
        QCOMPARE(w->MCUavailableText->text(), QStringLiteral("01.07"));
        QCOMPARE(RevisionedFilename::m_mstrPath, QStringLiteral("zp4fw0107.hex"));
        QVERIFY(!QDir(desk.home.filePath(QStringLiteral("no-such-home"))).exists());
    }

    // The default folder cannot be made (a file stands where "Halvex" goes).
    void defaultFolderBlocked()
    {
        Desk desk;
        // A regular file named "Halvex" in home stops the Halvex/ZP4_Firmware path from being
        // created.
        QVERIFY(MakeFolder(desk.home.path(), {"Halvex"}));
        Window1Class *w = ReadyWith(desk.home.filePath(QStringLiteral("gone/")));
        w->Checklocalfiles();
        QCOMPARE(desk.boxTexts(), (QStringList{kInvalid, kNoDefault}));
        QCOMPARE(Globals::m_FolderPath, desk.home.filePath(QStringLiteral("gone/")));
        QCOMPARE(w->MCUavailableText->text(), QStringLiteral("missing"));   // the design text, untouched
    }

    // ---- "Default" and "Browse" ----

    void defaultButton()
    {
        Desk desk;
        const QString other = desk.home.filePath(QStringLiteral("other")) + "/";
        QVERIFY(MakeFolder(other, {"zp4fw0107.hex"}));
        Window1Class *w = ReadyWith(other);
        QVERIFY(!QDir(defaultFolder(desk)).exists());

        // Default stores the default folder and runs the folder check. The check finds the folder
        // missing, so it reports kInvalid and creates it.
        QTest::mouseClick(w->DefaultButton, Qt::LeftButton);
        QCOMPARE(desk.boxTexts(), QStringList{kInvalid});   // reported and made by the folder check
        QVERIFY(QDir(defaultFolder(desk)).exists());
        QCOMPARE(Globals::m_FolderPath, defaultFolder(desk));
        QCOMPARE(w->FolderPath->text(), defaultFolder(desk));
        QCOMPARE(w->MCUavailableText->text(), QStringLiteral("missing"));
        // Default starts both revision timers; StopTimers keeps them from firing after the test
        // ends.
        QVERIFY(w->ZP4RevisionsTimer->isActive());
        QVERIFY(w->NewRevisionsTimer->isActive());
        StopTimers(w);
    }

    void defaultButtonWithoutHome()
    {
        Desk desk;
        const QString folder = desk.home.filePath(QStringLiteral("fw")) + "/";
        QVERIFY(MakeFolder(folder, {"zp4fw0107.hex"}));
        Window1Class *w = ReadyWith(folder);
        // Without a reachable HOME, Default leaves everything as it was and shows no box at all,
        // unlike the folder check in noHomeFolderChangesNothing.
        qputenv("HOME", desk.home.filePath(QStringLiteral("no-such-home")).toLocal8Bit());
        w->DefaultButton->click();
        QCOMPARE(Globals::m_FolderPath, folder);
        QCOMPARE(w->FolderPath->text(), folder);
        QCOMPARE(w->MCUavailableText->text(), QStringLiteral("01.07"));
        QVERIFY(desk.rec->boxes.isEmpty());
        // The timers still start even though the folder did not change.
        QVERIFY(w->ZP4RevisionsTimer->isActive() && w->NewRevisionsTimer->isActive());
        StopTimers(w);
    }

    void browseButton_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::newRow("folder chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void browseButton()
    {
        QFETCH(bool, choose);
        Desk desk;
        const QString old = desk.home.filePath(QStringLiteral("old")) + "/";
        const QString picked = desk.home.filePath(QStringLiteral("picked fw"));
        QVERIFY(MakeFolder(old, {"zp4fw0107.hex"}));
        QVERIFY(MakeFolder(picked, {"zp4fw0109.hex"}));
        Window1Class *w = ReadyWith(old);
        QString title, accept, startDir;
        // The hook answers every modal exec. Dialogs that are not file dialogs are rejected; for
        // the file dialog it records the title, the accept label and the start folder before
        // answering.
        Modal::hooks().exec = [&](QDialog *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            if (!files)
                return int(QDialog::Rejected);
            title = files->windowTitle();
            accept = files->labelText(QFileDialog::Accept);
            // absolutePath() has no trailing "/", so one is added to compare with the stored form.
            startDir = files->directory().absolutePath() + "/";
            if (!choose)
                return int(QDialog::Rejected);
            // Selects "picked fw" by name from home, which checks that a folder name with a blank
            // is accepted.
            files->setDirectory(desk.home.path());
            files->selectFile(QStringLiteral("picked fw"));
            return int(QDialog::Accepted);
        };

        QTest::mouseClick(w->BrowseButton, Qt::LeftButton);
        QCOMPARE(title, QStringLiteral("Select Firmware Folder"));
        QCOMPARE(accept, QStringLiteral("Select"));
        QCOMPARE(startDir, old);
        // A chosen folder is stored with a closing "/"; a cancelled dialog leaves the old folder.
        const QString now = choose ? picked + "/" : old;
        QCOMPARE(Globals::m_FolderPath, now);
        QCOMPARE(w->FolderPath->text(), now);
        QCOMPARE(w->MCUavailableText->text(), choose ? QStringLiteral("01.09") : QStringLiteral("01.07"));
        // The comparison only: the radio is not asked again.
        QVERIFY(!w->ZP4RevisionsTimer->isActive());
        QVERIFY(w->NewRevisionsTimer->isActive());
        StopTimers(w);
    }

    // ---- a typed folder ----

    // Return, Enter and Tab take the field's text; an unchanged text (letter
    // case aside) only checks the folder again.
    void keysInThePathField_data()
    {
        // "consumed" is the return value of FolderPath_KeyDown: true for Return and Enter, false
        // for Tab, which leaves focus handling to Tab (see focusAfterTheKeys).
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("consumed");
        QTest::newRow("Return") << int(Qt::Key_Return) << true;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << true;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << false;
    }
    void keysInThePathField()
    {
        QFETCH(int, key);
        QFETCH(bool, consumed);
        Desk desk;
        const QString folder = desk.home.filePath(QStringLiteral("fw")) + "/";
        QVERIFY(MakeFolder(folder));
        Window1Class *w = ReadyWith(folder);
        Dialogs dialogs;
        dialogs.install();
        // The first check runs before the new file exists, so "01.10" afterwards proves that the
        // key ran a second check.
        w->Checklocalfiles();
        QVERIFY(MakeFolder(folder, {"zp4fw0110.hex"}));   // new since the last check
        // The text differs from the stored path only in letter case. It counts as unchanged, so no
        // question is asked and the stored spelling comes back.
        w->FolderPath->setText(folder.toUpper());

        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCOMPARE(w->FolderPath_KeyDown(&press), consumed);
        QVERIFY(dialogs.questions.isEmpty());
        QCOMPARE(w->MCUavailableText->text(), QStringLiteral("01.10"));
        QCOMPARE(w->FolderPath->text(), folder);

        // Another key does nothing.
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        // Any other key returns false and triggers nothing.
        QVERIFY(!w->FolderPath_KeyDown(&other));
    }

    // Return moves the focus to the tab panel, Tab on to the next control.
    void focusAfterTheKeys()
    {
        Desk desk;
        const QString folder = desk.home.filePath(QStringLiteral("fw")) + "/";
        QVERIFY(MakeFolder(folder));
        Window1Class *w = ReadyWith(folder);
        // The window must be active for focus changes to take effect; QTRY_VERIFY waits for the
        // event loop to apply them.
        QVERIFY(Activate(w));
        w->TabPanel1->setCurrentIndex(1);
        w->FolderPath->setFocus();
        QTRY_VERIFY(w->FolderPath->hasFocus());
        // Return moves focus to TabPanel1.
        QTest::keyClick(w->FolderPath, Qt::Key_Return);
        QTRY_VERIFY(w->TabPanel1->hasFocus());

        w->FolderPath->setFocus();
        QTRY_VERIFY(w->FolderPath->hasFocus());
        // Tab moves focus out of the field to the next control.
        QTest::keyClick(w->FolderPath, Qt::Key_Tab);
        QTRY_VERIFY(!w->FolderPath->hasFocus());
        QVERIFY(desk.rec->boxes.isEmpty());
    }

    // A typed folder that is there is taken at once, stored absolute and
    // cleaned with its closing "/".
    void typedExistingFolder()
    {
        Desk desk;
        const QString old = desk.home.filePath(QStringLiteral("old")) + "/";
        const QString fw = desk.home.filePath(QStringLiteral("my fw")) + "/";
        QVERIFY(MakeFolder(old));
        QVERIFY(MakeFolder(fw, {"zp4fw0111.hex"}));
        Window1Class *w = ReadyWith(old);
        Dialogs dialogs;
        dialogs.install();
        // Double slash, ".." and "." all in one path; the stored result must be the clean absolute
        // home/my fw/ with a closing "/".
        w->FolderPath->setText(desk.home.path() + "//old/../my fw/.");
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // An existing folder is taken on Return without a question.
        QVERIFY(w->FolderPath_KeyDown(&press));
        QVERIFY(dialogs.questions.isEmpty());
        QCOMPARE(Globals::m_FolderPath, fw);
        QCOMPARE(w->FolderPath->text(), fw);
        QCOMPARE(w->MCUavailableText->text(), QStringLiteral("01.11"));
        // The file joins the stored path as a name of its folder.
        QCOMPARE(QDir(Globals::m_FolderPath).filePath(RevisionedFilename::m_mstrPath), fw + "zp4fw0111.hex");
    }

    // A typed folder that is not there: the question with both lines; Yes
    // makes every missing level, Cancel keeps the old folder.
    void typedMissingFolder_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("Cancel") << false;
    }
    void typedMissingFolder()
    {
        QFETCH(bool, yes);
        Desk desk;
        const QString old = desk.home.filePath(QStringLiteral("old")) + "/";
        QVERIFY(MakeFolder(old, {"zp4fw0107.hex"}));
        // The wanted path has a missing parent ("new"), a blank and double quotes. Its "/"-ended
        // form is what the question's second line must show.
        const QString wanted = desk.home.filePath(QStringLiteral("new/fw \"2\"")) + "/";
        Window1Class *w = ReadyWith(old);
        w->Checklocalfiles();
        Dialogs dialogs;
        dialogs.answerYes = yes;
        // Runs while the question is on screen, before it is answered. It saves a picture and
        // checks that both labels fit their text.
        dialogs.onQuestion = [](MyYesWindowClass *question) {
            // Both lines whole on screen.
            TestPictures::keep(question, QStringLiteral("fw-folder-question"));
            for (QLabel *label : {question->LabelText, question->LabelText2}) {
                QVERIFY(label->isVisible());
                // boundingRect with word wrap gives the height the text needs at the label's
                // width; that height must not exceed the label's height.
                const QRect needed = label->fontMetrics().boundingRect(label->rect(), label->alignment() | Qt::TextWordWrap,
                                                                       label->text());
                QVERIFY2(needed.height() <= label->height(), qPrintable(label->text()));
            }
        };
        dialogs.install();
        // Typed without a closing "/"; the question and the stored path both add one.
        w->FolderPath->setText(desk.home.filePath(QStringLiteral("new/fw \"2\"")));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        // Tab still returns false when a question is asked.
        QVERIFY(!w->FolderPath_KeyDown(&press));

        // One question whose second line is the wanted path with its closing "/".
        QCOMPARE(dialogs.questions, QStringList{kQuestion + "|" + wanted});
        QCOMPARE(QDir(wanted).exists(), yes);
        QCOMPARE(Globals::m_FolderPath, yes ? wanted : old);
        QCOMPARE(w->FolderPath->text(), yes ? wanted : old);
        // Yes leaves a new, empty folder, so the label reads "missing"; Cancel keeps the label
        // from the earlier check.
        QCOMPARE(w->MCUavailableText->text(), yes ? QStringLiteral("missing") : QStringLiteral("01.07"));
        // Neither answer leaves a message box open.
        QVERIFY(OpenMsgBoxText().isEmpty());
    }

    // A typed path naming a file: nothing can be made there; the folder and
    // the field keep what they held.
    void typedPathNamesAFile()
    {
        Desk desk;
        const QString old = desk.home.filePath(QStringLiteral("old")) + "/";
        QVERIFY(MakeFolder(old, {"zp4fw0107.hex"}));
        QVERIFY(MakeFolder(desk.home.path(), {"notes.txt"}));
        Window1Class *w = ReadyWith(old);
        w->Checklocalfiles();
        Dialogs dialogs;
        dialogs.answerYes = true;
        dialogs.install();
        // Two typed paths: the file itself and a path below it. Neither can be created even with
        // Yes answered.
        for (const QString &typed : {desk.home.filePath(QStringLiteral("notes.txt")),
                                     desk.home.filePath(QStringLiteral("notes.txt/sub"))}) {
            w->FolderPath->setText(typed);
            w->CheckFolderPath();
            // The question is answered Yes, then creation fails and this message box is left open.
            QCOMPARE(OpenMsgBoxText(), QStringLiteral("Cannot create folder!\nInvalid Path!"));
            QCOMPARE(Globals::m_FolderPath, old);
            // The field keeps the typed text, unlike Cancel, which puts the old folder back.
            QCOMPARE(w->FolderPath->text(), typed);
            QCOMPARE(w->MCUavailableText->text(), QStringLiteral("01.07"));
            QVERIFY(QFileInfo(desk.home.filePath(QStringLiteral("notes.txt"))).isFile());
            // Closed so that the next pass reads its own box.
            MyMsgBoxWin()->close();
        }
        // One question for each typed path.
        QCOMPARE(dialogs.questions.size(), 2);
        QVERIFY(desk.rec->boxes.isEmpty());
    }

    void emptyFieldAnsweredYes()
    {
        Desk desk;
        const QString old = desk.home.filePath(QStringLiteral("old")) + "/";
        QVERIFY(MakeFolder(old, {"zp4fw0107.hex"}));
        Window1Class *w = ReadyWith(old);
        Dialogs dialogs;
        dialogs.answerYes = true;
        dialogs.install();
        w->FolderPath->clear();
        // An empty field still asks, with an empty second line. Yes then puts the old folder back
        // into the field.
        w->CheckFolderPath();
        QCOMPARE(dialogs.questions, QStringList{kQuestion + "|"});
        QCOMPARE(w->FolderPath->text(), old);
        QCOMPARE(Globals::m_FolderPath, old);
        // The label keeps its design text because ReadyWith alone ran no folder check here.
        QCOMPARE(w->MCUavailableText->text(), QStringLiteral("missing"));   // no folder check ran
    }

    // ---- release notes ----

    void releaseNotes_data()
    {
        QTest::addColumn<QString>("folderName");
        QTest::newRow("plain") << "fw";
        QTest::newRow("blanks and quotes") << "my \"new\" fw's";
        QTest::newRow("shell characters") << "fw $(touch x); y #1 ?a";
    }
    void releaseNotes()
    {
        QFETCH(QString, folderName);
        Desk desk;
        const QString folder = desk.home.filePath(folderName) + "/";
        QVERIFY(MakeFolder(folder));
        Window1Class *w = ReadyWith(folder);

        // Missing notes: returns false, shows one exact box and opens no URL.
        QVERIFY(!w->ShowReleaseNotes());
        QCOMPARE(desk.boxTexts(), QStringList{"ERROR: File not found! (zp4fwnotes.rtf)"});
        QVERIFY(desk.rec->urls.isEmpty());

        QVERIFY(MakeFolder(folder, {"zp4fwnotes.rtf"}));
        // Two calls record two URLs, so each call opens the notes again.
        QVERIFY(w->ShowReleaseNotes());
        QVERIFY(w->ShowReleaseNotes());
        QCOMPARE(desk.rec->urls.size(), 2);
        // One file argument: the absolute path, whole.
        const QUrl url(desk.rec->urls.first());
        QVERIFY(url.isLocalFile());
        QCOMPARE(url.toLocalFile(), folder + "zp4fwnotes.rtf");
        // The box count is still the one from the first attempt.
        QCOMPARE(desk.boxTexts().size(), 1);
        QVERIFY(!QFile::exists(desk.home.filePath(QStringLiteral("x"))));
    }

    void releaseNotesFromTheNotice()
    {
        Desk desk;
        const QString folder = desk.home.filePath(QStringLiteral("fw")) + "/";
        QVERIFY(MakeFolder(folder, {"zp4fwnotes.rtf"}));
        ReadyWith(folder);
        // The notice window's first button opens the same notes file from the stored folder.
        MessageWindow()->PushButton1->click();
        QCOMPARE(desk.rec->urls.size(), 1);
        QCOMPARE(QUrl(desk.rec->urls.first()).toLocalFile(), folder + "zp4fwnotes.rtf");
        MessageWindow()->close();
    }

    void notesFolderOfThatName()
    {
        Desk desk;
        const QString folder = desk.home.filePath(QStringLiteral("fw")) + "/";
        // A directory named zp4fwnotes.rtf is not opened as the notes.
        QVERIFY(MakeFolder(folder + "zp4fwnotes.rtf"));
        QVERIFY(!ReadyWith(folder)->ShowReleaseNotes());
        QVERIFY(desk.rec->urls.isEmpty());
    }

private:
    static void DialogTest_flush()
    {
        // Deferred deletes are sent explicitly first, then the remaining events are processed, so
        // objects released with deleteLater in one test are destroyed before the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

// Builds the application and runs each private slot in order, with each _data slot supplying the
// rows for its test.
QTEST_MAIN(TestFirmwareFolder)
#include "tst_firmwarefolder.moc"

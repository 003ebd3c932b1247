#pragma once
// A desk for the Firmware tab tests: the main window as it stands after
// start-up (home folder of its own, every box and beep recorded), folders
// filled with named files, and the question and notice windows answered.
#include "connection/ConnectionTestSupport.h"
#include "dialogs/MessageWindow.h"
#include "dialogs/MyMsgBoxWin.h"
#include "dialogs/MyYesWindow.h"

#include <QFile>
#include <QLabel>

namespace FirmwareTest {

// Makes a folder (every level) holding empty files of these names.
inline bool MakeFolder(const QString &folder, const QStringList &files = {})
{
    if (!QDir().mkpath(folder))
        return false;
    for (const QString &name : files) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

// What the modal windows were asked, and how they are answered.
struct Dialogs {
    bool answerYes = false;
    QStringList questions;   // LabelText + "|" + LabelText2 of each question
    int notices = 0;         // new-firmware notices shown
    // Run while a question stands on screen (e.g. to take its picture).
    std::function<void(MyYesWindowClass *)> onQuestion;

    void install()
    {
        Modal::hooks().exec = [this](QDialog *dialog) {
            if (auto *yes = qobject_cast<MyYesWindowClass *>(dialog)) {
                questions << yes->LabelText->text() + QLatin1Char('|') + yes->LabelText2->text();
                if (onQuestion) {
                    yes->show();
                    if (!QTest::qWaitForWindowExposed(yes))
                        qWarning("question not exposed");
                    onQuestion(yes);
                }
                if (answerYes)
                    yes->YesButton_Action();
                else
                    yes->CancelButton_Action();
                return yes->result();
            }
            if (qobject_cast<MessageWindowClass *>(dialog))
                ++notices;
            return int(QDialog::Rejected);
        };
    }
};

// The main window after start-up, nothing open, its firmware folder given.
inline Window1Class *ReadyWith(const QString &folder)
{
    Globals::m_FolderPath = folder;
    return ConnectionTest::ReadyWindow();
}

// The revision timers stopped before their radio check runs.
inline void StopTimers(Window1Class *w)
{
    w->ZP4RevisionsTimer->stop();
    w->NewRevisionsTimer->stop();
}

// The text of the program's own message box, or "" when none is open.
inline QString OpenMsgBoxText()
{
    const auto boxes = QApplication::topLevelWidgets();
    for (QWidget *widget : boxes)
        if (auto *box = qobject_cast<MyMsgBoxWinClass *>(widget); box && box->isVisible())
            return box->MyMsgBoxText->text();
    return QString();
}

} // namespace FirmwareTest

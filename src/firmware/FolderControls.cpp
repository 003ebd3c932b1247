// The firmware folder controls of the Firmware tab: "Default", "Browse" and a
// folder typed into the path field (created on request).
#include "app/Window1.h"

#include "dialogs/MyYesWindow.h"
#include "firmware/FirmwareFiles.h"
#include "link/Globals.h"
#include "platform/Modal.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>

// While a radio action runs the firmware folder stays as it is: a load
// compares the radio's new revision with the file it sends.
void Window1Class::DefaultButton_Action()
{
    if (RefusedWhileRadioInUse())
        return;
    const QString home = QDir::homePath();
    if (!home.isEmpty() && QDir(home).exists()) {
        // Whether it is there or not: the folder check creates it.
        Globals::m_FolderPath =
            FirmwareFiles::StoredFolderForm(QDir(home).absoluteFilePath(FirmwareFiles::DefaultFolderUnderHome()));
        FolderPath->setText(FirmwareFiles::DisplayFolderForm(Globals::m_FolderPath));
    }
    Checklocalfiles();
    ZP4RevisionsTimer->start();
    NewRevisionsTimer->start();
}

void Window1Class::BrowseButton_Action()
{
    if (RefusedWhileRadioInUse())
        return;
    QFileDialog dialog(this, QStringLiteral("Select Firmware Folder"));
    dialog.setObjectName(QStringLiteral("SelectFirmwareFolder"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Select"));
    if (QFileInfo(Globals::m_FolderPath).isDir())
        dialog.setDirectory(Globals::m_FolderPath);
    if (Modal::exec(&dialog) == QDialog::Accepted) {
        const QString chosen = dialog.selectedFiles().value(0);
        if (!chosen.isEmpty()) {
            Globals::m_FolderPath = FirmwareFiles::StoredFolderForm(chosen);
            FolderPath->setText(FirmwareFiles::DisplayFolderForm(Globals::m_FolderPath));
        }
    }
    Checklocalfiles();
    // The radio is not asked again: only the comparison runs.
    NewRevisionsTimer->start();
}

bool Window1Class::FolderPath_KeyDown(QKeyEvent *key)
{
    const int code = key->key();
    const bool confirm = code == Qt::Key_Return || code == Qt::Key_Enter;
    const bool leave = code == Qt::Key_Tab || code == Qt::Key_Backtab;
    if (!confirm && !leave)
        return false;
    if (RefusedWhileRadioInUse()) {
        // Not taken: the field shows the folder in use again.
        FolderPath->setText(FirmwareFiles::DisplayFolderForm(Globals::m_FolderPath));
        return confirm;
    }
    if (FolderPath->text().compare(Globals::m_FolderPath, Qt::CaseInsensitive) != 0)
        CheckFolderPath();
    else
        Checklocalfiles();
    if (!confirm)
        return false;   // the field moves the focus on as usual
    TabPanel1->setFocus();
    return true;
}

void Window1Class::CheckFolderPath()
{
    const QString path = FirmwareFiles::TypedFolderPath(FolderPath->text());
    if (!path.isEmpty() && QFileInfo(path).isDir()) {
        Globals::m_FolderPath = path;
        Checklocalfiles();
        return;
    }

    MyYesWindowClass *question = MyYesWindow();
    question->LabelText->setText(
        QStringLiteral("The folder path entered does not exist\nDo you want to create this folder?"));
    question->LabelText2->setText(FirmwareFiles::DisplayFolderForm(path));
    question->ShowModal();
    if (!m_MyYesWindowResponse || path.isEmpty()) {
        // The typed text is dropped.
        FolderPath->setText(FirmwareFiles::DisplayFolderForm(Globals::m_FolderPath));
        if (!m_MyYesWindowResponse)
            Checklocalfiles();
        return;
    }

    // Every missing level, from the root down. A level that stands as a file
    // (or one the user may not create) ends it with nothing taken.
    if (!QDir().mkpath(path) || !QFileInfo(path).isDir()) {
        MyMsgBox(QStringLiteral("Cannot create folder!\nInvalid Path!"));
        return;
    }
    Globals::m_FolderPath = path;
    Checklocalfiles();
}

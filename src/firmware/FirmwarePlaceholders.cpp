// placeholder until the real window lands
// Handlers of the Firmware tab, its timers and the shell that the form
// connects to; each does nothing until the firmware area fills it in.
#include "app/Window1.h"

#include "dialogs/MessageWindow.h"
#include "link/Globals.h"
#include "platform/Modal.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

void Window1Class::DefaultButton_Action() {}
void Window1Class::BrowseButton_Action() {}
bool Window1Class::FolderPath_KeyDown(QKeyEvent *) { return false; }
void Window1Class::GetRevButton_Action() {}
void Window1Class::CopyNewFilesButton_Action() {}
void Window1Class::StatusField_Open() {}
void Window1Class::StatusField_TextChange() {}
void Window1Class::FTPTimer_Action() {}
void Window1Class::NewRevisionsTimer_Action() {}
void Window1Class::ZP4RevisionsTimer_Action() {}
void Window1Class::MyShell_Completed() {}
void Window1Class::MyShell_DataAvailable() {}

// ---- the least of the firmware folder check, the revision comparison and
// the release notes that start-up, "Test Communications" and the Help menu
// need ----

namespace {

// The number a text starts with; 0 when it starts with none.
double LeadingNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+))"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : 0;
}

// A revision number in its display form: 107 -> "01.07", 10203 -> "102.03".
QString RevisionText(double number)
{
    const qint64 value = qint64(number);
    return QStringLiteral("%1.%2").arg(value / 100, 2, 10, QLatin1Char('0')).arg(value % 100, 2, 10, QLatin1Char('0'));
}

// The revision digits of the newest "zp4fw" + digits + ".hex" among names
// (prefix and ending in any case), and its position; empty when none.
QString NewestRevision(const QStringList &names, qsizetype &index)
{
    const QString prefix = QStringLiteral("zp4fw");
    QString newest;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        if (name.size() < prefix.size() + 4 || !name.startsWith(prefix, Qt::CaseInsensitive)
            || !name.endsWith(QLatin1String(".hex"), Qt::CaseInsensitive))
            continue;
        const QString revision = name.mid(prefix.size(), name.size() - prefix.size() - 4);
        if (LeadingNumber(revision) > LeadingNumber(newest)) {
            newest = revision;
            index = i;
        }
    }
    return newest;
}

} // namespace

void Window1Class::Checklocalfiles()
{
    if (Globals::m_FolderPath.isEmpty() || !QFileInfo::exists(Globals::m_FolderPath)) {
        Modal::beep();
        Modal::messageBox(this, QString(),
                          QStringLiteral("The firmware folder path is invalid.  It will be set to the default."));
        const QString home = QDir::homePath();
        if (home.isEmpty() || !QDir(home).exists()) {
            Modal::beep();
            Modal::messageBox(this, QString(),
                              QStringLiteral("Unable to create default folder.. Something appears to be wrong with "
                                             "your hard drive!! You may be out of disk space."));
            return;
        }
        QDir(home).mkpath(QStringLiteral("Halvex/ZP4_Firmware"));
        Globals::m_FolderPath = QDir(home).absoluteFilePath(QStringLiteral("Halvex/ZP4_Firmware")) + QLatin1Char('/');
    }
    FolderPath->setText(QString(Globals::m_FolderPath).replace(QLatin1Char(':'), QLatin1Char('/')));

    const QStringList names =
        QDir(Globals::m_FolderPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    qsizetype index = -1;
    hmcuRevision = NewestRevision(names, index);
    if (!hmcuRevision.isEmpty()) {
        MCUavailableText->setText(RevisionText(LeadingNumber(hmcuRevision)));
        RevisionedFilename::m_mstrPath = names.at(index);
    } else {
        MCUavailableText->setText(QStringLiteral("missing"));
        RevisionedFilename::m_mstrPath = QStringLiteral("-");
        SendZP4Button->setEnabled(false);
    }
}

void Window1Class::CheckNewRevisions()
{
    bool newer = false;
    if (MCUinstalledText->text() != QLatin1String("N/A"))
        newer = LeadingNumber(MCUavailableText->text()) > LeadingNumber(MCUinstalledText->text());
    newMCUavailable = newer;
    if (Globals::FirmwareStatusIs("BootLoader")) {
        newMCUavailable = true;
        SendZP4Button->setEnabled(true);
    }
    if (newer && !Globals::FirmwareStatusIs("Unknown")) {
        if (Globals::FirmwareStatusIs("Main") && !mStartup) {
            Modal::beep();
            MessageWindow()->ShowModal();
        }
        Globals::SetStatusText(QStringLiteral("New firmware is available for your ZP4"), false);
    }
    SendZP4Button->setEnabled(true);
    GetRevButton->setEnabled(true);
}

bool Window1Class::ShowReleaseNotes()
{
    // Handed to the desktop as a file, never through a shell.
    const QString name = QStringLiteral("zp4fwnotes.rtf");
    const QFileInfo notes(QDir(Globals::m_FolderPath).filePath(name));
    if (Globals::m_FolderPath.isEmpty() || !notes.isFile()) {
        Modal::messageBox(this, QString(), QStringLiteral("ERROR: File not found! (%1)").arg(name));
        return false;
    }
    return Modal::openUrl(QUrl::fromLocalFile(notes.absoluteFilePath()));
}

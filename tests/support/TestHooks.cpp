/*
 * Installs Modal hooks that answer every prompt at once and log it in one static Recorder. Each
 * test gets that Recorder back from install().
 */
#include "support/TestHooks.h"

#include <QDialog>

namespace TestHooks {

Recorder &install()
{
    // The static outlives each call, so the capture-free hooks can reach it. Reassigning it
    // empties the record while the returned reference stays valid.
    static Recorder recorder;
    recorder = Recorder();
    Modal::history().clear();
    Modal::Hooks hooks;
    hooks.messageBox = [](const QString &title, const QString &text, QMessageBox::StandardButtons buttons) {
        recorder.boxes << title + QLatin1Char('|') + text;
        // Ok wins over Yes: Ok|Cancel gives Ok, Yes|No gives Yes, and Cancel alone gives NoButton.
        if (buttons & QMessageBox::Ok)
            return QMessageBox::Ok;
        if (buttons & QMessageBox::Yes)
            return QMessageBox::Yes;
        return QMessageBox::NoButton;
    };
    hooks.exec = [](QDialog *) { return int(QDialog::Rejected); };
    hooks.saveFile = [](const QString &, const QString &, const QString &) { return QString(); };
    hooks.openFile = [](const QString &, const QString &, const QString &) { return QString(); };
    hooks.directory = [](const QString &, const QString &) { return QString(); };
    hooks.beep = [] { ++recorder.beeps; };
    hooks.openUrl = [](const QUrl &url) { recorder.urls << url.toString(); return true; };
    hooks.quit = [](int code) { recorder.quits << code; };
    Modal::setHooks(hooks);
    return recorder;
}

} // namespace TestHooks

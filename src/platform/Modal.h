#pragma once
// Every blocking box, modal dialog, file dialog, beep, browser launch and quit
// of the program goes through here, so tests can answer them instead of a
// person (and an offscreen test never hangs on a modal loop).
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QDialog;
class QWidget;

namespace Modal {

// A blocking message box. Returns the button that closed it.
QMessageBox::StandardButton messageBox(QWidget *parent, const QString &title, const QString &text,
                                       QMessageBox::Icon icon = QMessageBox::NoIcon,
                                       QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                       QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// Runs a dialog modally and returns its result code.
int exec(QDialog *dialog);

QString getSaveFileName(QWidget *parent, const QString &caption, const QString &path, const QString &filter);
QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);
QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir);

void beep();
// Opens an address in the desktop's default application. Returns success.
bool openUrl(const QUrl &url);
// Ends the program with the given exit code (as soon as the event loop runs).
void quit(int code);

// --- for tests ---
struct Hooks {
    std::function<QMessageBox::StandardButton(const QString &title, const QString &text,
                                              QMessageBox::StandardButtons buttons)> messageBox;
    std::function<int(QDialog *)> exec;
    std::function<QString(const QString &caption, const QString &pathOrDir, const QString &filter)> saveFile;
    std::function<QString(const QString &caption, const QString &dir, const QString &filter)> openFile;
    std::function<QString(const QString &caption, const QString &dir)> directory;
    std::function<void()> beep;
    std::function<bool(const QUrl &)> openUrl;
    std::function<void(int code)> quit;
};
// Replaces the hooks; an empty function keeps the real behaviour.
void setHooks(const Hooks &hooks);
Hooks &hooks();

// What went through here, newest last, e.g. "box:<title>|<text>", "beep",
// "quit:<code>", "url:<address>", "exec:<dialog class>" (kept for tests).
QStringList &history();

} // namespace Modal

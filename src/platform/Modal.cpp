/*
 * Routes modal boxes, dialogs, file choosers, beeps, web addresses and quitting through one place.
 * Each call first appends a tagged line, such as "box:title|text", to a shared history list. It
 * then hands the request to the matching installed hook or, when that hook is empty, runs the real
 * Qt dialog or service. setHooks replaces all hooks at once, while hooks() and history() give
 * direct access for changing the hooks or reading and clearing the list.
 */
#include "platform/Modal.h"

#include "platform/Events.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QPointer>

namespace {
Modal::Hooks g_hooks;
QStringList g_history;
} // namespace

namespace Modal {

QMessageBox::StandardButton messageBox(QWidget *parent, const QString &title, const QString &text,
                                       QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton defaultButton)
{
    // The request is recorded before the hook check, so the history holds it whether a hook
    // answers or the real box runs.
    g_history << QStringLiteral("box:%1|%2").arg(title, text);
    if (g_hooks.messageBox)
        return g_hooks.messageBox(title, text, buttons);
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText); // texts may hold addresses, paths, radio replies
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // QMessageBox::exec returns the value of the clicked standard button as an int, which is cast
    // back here.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

int exec(QDialog *dialog)
{
    // The entry names the dialog's class, e.g. "exec:QDialog", so dialog is dereferenced and must
    // not be null.
    g_history << QStringLiteral("exec:%1").arg(QString::fromLatin1(dialog->metaObject()->className()));
    if (g_hooks.exec)
        return g_hooks.exec(dialog);
    return dialog->exec();
}

QString getSaveFileName(QWidget *parent, const QString &caption, const QString &path, const QString &filter)
{
    g_history << QStringLiteral("save:%1").arg(caption);
    if (g_hooks.saveFile)
        return g_hooks.saveFile(caption, path, filter);
    return QFileDialog::getSaveFileName(parent, caption, path, filter);
}

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    g_history << QStringLiteral("open:%1").arg(caption);
    if (g_hooks.openFile)
        return g_hooks.openFile(caption, dir, filter);
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    g_history << QStringLiteral("dir:%1").arg(caption);
    if (g_hooks.directory)
        return g_hooks.directory(caption, dir);
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

void beep()
{
    g_history << QStringLiteral("beep");
    if (g_hooks.beep) {
        g_hooks.beep();
        return;
    }
    QApplication::beep();
}

bool openUrl(const QUrl &url)
{
    g_history << QStringLiteral("url:%1").arg(url.toString());
    if (g_hooks.openUrl)
        return g_hooks.openUrl(url);
    return QDesktopServices::openUrl(url);
}

void quit(int code)
{
    g_history << QStringLiteral("quit:%1").arg(code);
    // An installed quit hook takes over entirely, so the quitting flag is neither checked nor set.
    if (g_hooks.quit) {
        g_hooks.quit(code);
        return;
    }
    // The first request decides the exit code: an error exit must not be
    // turned into a clean one by a later, ordinary quit.
    if (Events::quitting())
        return;
    Events::setQuitting(true);
    QCoreApplication::exit(code);
}

void setHooks(const Hooks &hooks) { g_hooks = hooks; }
Hooks &hooks() { return g_hooks; }
QStringList &history() { return g_history; }

} // namespace Modal

#pragma once
// Shared set-up of the About/licence/help tests: a help folder of our own in
// a temporary directory, modal hooks that run dialogs in a local loop, and
// helpers to find and close windows.
#include "link/Globals.h"
#include "platform/Modal.h"
#include "support/TestHooks.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

namespace AboutTest {

inline QString shippedHelp() { return QStringLiteral(ZP4_SOURCE_DIR "/Help"); }

// A copy of the shipped help folder (or just some of its files).
struct HelpFolder {
    QTemporaryDir dir;
    QString path;
    explicit HelpFolder(const QStringList &only = {})
    {
        path = dir.filePath(QStringLiteral("Help"));
        QDir().mkpath(path);
        const QDir source(shippedHelp());
        for (const QString &name : source.entryList(QDir::Files)) {
            if (only.isEmpty() || only.contains(name))
                QFile::copy(source.filePath(name), QDir(path).filePath(name));
        }
    }
    QString file(const QString &name) const { return QDir(path).filePath(name); }
    void remove(const QString &name) const { QFile::remove(file(name)); }
    void write(const QString &name, const QByteArray &data) const
    {
        QFile f(file(name));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(data);
    }
};

// Dialogs run in a local event loop until they finish (at most 5 s); the
// result is kept in lastResult, or -1 when the loop timed out.
inline int &lastResult()
{
    static int result = 0;
    return result;
}

inline TestHooks::Recorder &installHooks()
{
    TestHooks::Recorder &rec = TestHooks::install();
    Modal::hooks().exec = [](QDialog *dialog) {
        QPointer<QDialog> guard(dialog);
        QEventLoop loop;
        int result = -1;
        QObject::connect(dialog, &QDialog::finished, &loop, [&](int r) {
            result = r;
            loop.quit();
        });
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        if (!dialog->isVisible())
            dialog->show();
        loop.exec();
        lastResult() = result;
        return result;
    };
    return rec;
}

template <class T>
QList<T *> openWindowsOf()
{
    QList<T *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            found.append(t);
    return found;
}

template <class T>
void closeOpenWindows()
{
    for (T *t : openWindowsOf<T>())
        t->close();
}

inline void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace AboutTest

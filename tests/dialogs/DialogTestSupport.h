#pragma once
// Helpers of the dialog tests: answer a modal dialog the way a user would,
// press keys where the focus is, press a window's close box.
#include "support/TestHooks.h"

#include <QCoreApplication>
#include <QDialog>
#include <QWindow>
#include <QtTest>
#include <functional>

namespace DialogTest {

// Makes every modal run show the dialog, wait until it is on screen, run
// `act` on it (while the caller's ShowModal waits) and return its result.
inline void answerModal(std::function<void(QDialog *)> act)
{
    Modal::hooks().exec = [act](QDialog *dialog) {
        dialog->show();
        dialog->activateWindow();
        if (!QTest::qWaitForWindowExposed(dialog))
            qWarning("dialog not exposed");
        act(dialog);
        return dialog->result();
    };
}

// A key press where a user's key would go: the focused control, from which
// unhandled keys travel up to the window.
inline void pressKey(QWidget *window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, key, mods);
}

// The title bar's close box: the window system asks the window to close.
inline void pressCloseBox(QWidget *window)
{
    QVERIFY(window->windowHandle());
    window->windowHandle()->close();
}

// Lets closed windows be deleted.
inline void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace DialogTest

// placeholder until the editors land
#pragma once
// The power-on banner editor.
#include "platform/Modal.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <QPointer>

class BannerWindowClass : public QDialog {
public:
    BannerWindowClass() : QDialog(nullptr)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(QStringLiteral("Power-on Banner"));
        (new QVBoxLayout(this))->addWidget(
            new QLabel(QStringLiteral("The power-on banner editor is not available in this version."), this));
    }
    void Show()
    {
        show();
        raise();
    }
    // Runs the editor modally; returns when it has closed (it is gone then).
    void ShowModal()
    {
        QPointer<BannerWindowClass> guard(this);
        Modal::exec(this);
        if (guard)
            guard->close();
    }
};

// The open banner editor, or a new one.
inline BannerWindowClass *BannerWindow()
{
    static QPointer<BannerWindowClass> window;
    if (!window)
        window = new BannerWindowClass();
    return window;
}

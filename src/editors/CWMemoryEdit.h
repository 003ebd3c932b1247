// placeholder until the editors land
#pragma once
// The CW memory editor; it stays open beside the main window.
#include <QPointer>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

class CWMemoryEditClass : public QWidget {
public:
    CWMemoryEditClass() : QWidget(nullptr, Qt::Window)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(QStringLiteral("CW Memories"));
        (new QVBoxLayout(this))->addWidget(
            new QLabel(QStringLiteral("The CW memory editor is not available in this version."), this));
    }
    void Show()
    {
        show();
        raise();
    }
};

// The open CW memory editor, or a new one.
inline CWMemoryEditClass *CWMemoryEdit()
{
    static QPointer<CWMemoryEditClass> window;
    if (!window)
        window = new CWMemoryEditClass();
    return window;
}

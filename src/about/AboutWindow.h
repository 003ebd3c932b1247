// placeholder until the real window lands
#pragma once
#include <QPointer>
#include <QWidget>

class AboutWindowClass : public QWidget {
public:
    AboutWindowClass() : QWidget(nullptr, Qt::Window) { setAttribute(Qt::WA_DeleteOnClose); }
    void Show()
    {
        show();
        raise();
    }
};

// The About box that is open, or a new one.
inline AboutWindowClass *AboutWindow()
{
    static QPointer<AboutWindowClass> window;
    if (!window)
        window = new AboutWindowClass();
    return window;
}

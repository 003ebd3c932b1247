// placeholder until the real window lands
#pragma once
// The radio macro editor.
#include <QPointer>
#include <QWidget>

class CommandMacroWin1Class : public QWidget {
public:
    CommandMacroWin1Class() : QWidget(nullptr, Qt::Window) { setAttribute(Qt::WA_DeleteOnClose); }
    void Show()
    {
        show();
        raise();
    }
};

inline CommandMacroWin1Class *CommandMacroWin1()
{
    static QPointer<CommandMacroWin1Class> window;
    if (!window)
        window = new CommandMacroWin1Class();
    return window;
}

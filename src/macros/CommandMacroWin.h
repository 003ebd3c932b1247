// placeholder until the real window lands
#pragma once
// The macro and memory list editor; a new one loads its rows from the lists
// that Window1()->m_editmode selects.
#include <QPointer>
#include <QWidget>

class CommandMacroWinClass : public QWidget {
public:
    CommandMacroWinClass() : QWidget(nullptr, Qt::Window) { setAttribute(Qt::WA_DeleteOnClose); }
    void Show()
    {
        show();
        raise();
    }
};

inline CommandMacroWinClass *CommandMacroWin()
{
    static QPointer<CommandMacroWinClass> window;
    if (!window)
        window = new CommandMacroWinClass();
    return window;
}

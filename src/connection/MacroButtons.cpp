// The sixteen macro buttons of the Command Tester tab and "Edit Macros".
#include "app/Window1.h"
#include "connection/CommandTester.h"
#include "link/DataIO.h"
#include "link/Globals.h"
#include "macros/CommandMacroWin.h"

#include <QLabel>

void Window1Class::CommandMacroButton_Action(int index) { ProcessCommandMacro(index); }

void Window1Class::ProcessCommandMacro(int index)
{
    if (index < 0 || index >= mCommandMacroCommandText.size())
        return;
    if (TesterCommandRefused())
        return;
    // The command goes out exactly as stored: nothing added, nothing trimmed.
    const QString command = mCommandMacroCommandText.at(index);
    if (DataIO1->Write(command.toUtf8()))
        CommandTester::Echo(TesterTermField, command);
    else
        CommandTester::NotSent(TesterTermField, command, Globals::m_Networked);
    CommandTester::ScrollToEnd(TesterTermField);
}

void Window1Class::EditMacrosButton_Action()
{
    // The mode comes first: a new editor loads its rows by it.
    m_editmode = 4;
    CommandMacroWin()->setWindowTitle(QStringLiteral("Edit Macros"));
    CommandMacroWin()->Label1->setText(QStringLiteral("Edit Macros"));
    CommandMacroWin()->Show();
}

/*
 * Builds the File, View, Window and Help menus. Each item is named and connected so that choosing
 * it passes its name to Window1Class::InvokeMenuCommand. Checkable items undo Qt's own toggle,
 * which leaves their mark to the command and to ShowViewMarks. MenuBar1() keeps the main window's
 * single bar, and ShowViewMarks finds every bar, copies included, among all the application's
 * widgets.
 */
#include "app/MenuBar1.h"

#include "app/Window1.h"
#include "link/Globals.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

MenuBar1Class::MenuBar1Class(QWidget *parent) : QMenuBar(parent)
{
    setObjectName(QStringLiteral("MenuBar1"));
    // The bar is drawn inside its window rather than in the platform's global menu bar.
    setNativeMenuBar(false);
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();
    // A copy made while the program runs shows the switches as they are.
    ShowOwnViewMarks();
}

void MenuBar1Class::ShowOwnViewMarks()
{
    if (QAction *trace = Item(QStringLiteral("ViewTrace")))
        trace->setChecked(Globals::m_TraceMode);
    if (QAction *verbose = Item(QStringLiteral("ViewVerboseLogging")))
        verbose->setChecked(Globals::m_Verbose);
}

void MenuBar1Class::ShowViewMarks()
{
    const auto widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets)
        if (auto *bar = qobject_cast<MenuBar1Class *>(widget))
            bar->ShowOwnViewMarks();
}

QMenu *MenuBar1Class::AddMenu(const char *name, const char *caption)
{
    QMenu *menu = addMenu(QString::fromLatin1(caption));
    menu->setObjectName(QString::fromLatin1(name));
    // Naming the menu's action too lets Item return a menu by its name.
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    return menu;
}

QAction *MenuBar1Class::AddItem(const char *menuName, const char *name, const char *caption,
                                const char *shortcut, bool checkable)
{
    QMenu *menu = Menu(QString::fromLatin1(menuName));
    // The menu is the action's parent, so the action is deleted with the menu.
    auto *item = new QAction(QString::fromLatin1(caption), menu);
    item->setObjectName(QString::fromLatin1(name));
    // An empty text gives an empty key sequence, which means no shortcut.
    item->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
    item->setCheckable(checkable);
    menu->addAction(item);
    // The name is copied once, so the handler does not depend on objectName later.
    const QString command = item->objectName();
    connect(item, &QAction::triggered, this, [item, command] {
        // A checkable item has already flipped its mark; the command flips it.
        if (item->isCheckable())
            item->setChecked(!item->isChecked());
        // With no main window, choosing an item does nothing.
        if (Window1Class *window = Window1Class::instance())
            window->InvokeMenuCommand(command);
    });
    return item;
}

void MenuBar1Class::AddSeparator(const char *menuName, const char *name)
{
    QAction *separator = Menu(QString::fromLatin1(menuName))->addSeparator();
    separator->setObjectName(QString::fromLatin1(name));
}

void MenuBar1Class::Untitled0()
{
    AddMenu("FileMenu", "File");
    QMenu *menu = Menu(QStringLiteral("FileMenu"));
    auto *quit = new QAction(QStringLiteral("Quit"), menu);
    quit->setObjectName(QStringLiteral("FileQuit"));
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    // Ctrl+Q quits from whichever of the program's windows is in front (an
    // editor, the progress window, the About box), not only from this one;
    // a modal box in front still holds it back.
    quit->setShortcutContext(Qt::ApplicationShortcut);
    quit->setMenuRole(QAction::QuitRole);
    menu->addAction(quit);
    // The quit item has no command of its own: it quits, which closes the
    // main window and so runs its close sequence.
    connect(quit, &QAction::triggered, this, [] { Window1Class::QuitProgram(0); });
}

void MenuBar1Class::Untitled1()
{
    AddMenu("ViewMenu", "View");
    AddItem("ViewMenu", "ViewTrace", "Trace", "", true);
    AddItem("ViewMenu", "ViewVerboseLogging", "Verbose Logging", "", true);
}

void MenuBar1Class::Untitled2()
{
    AddMenu("WindowMenu", "Window");
    AddItem("WindowMenu", "WindowMinimize", "Minimize", "Ctrl+M");
    AddItem("WindowMenu", "WindowZoom", "Zoom", "");
    AddSeparator("WindowMenu", "UntitledSeparator0");
    AddItem("WindowMenu", "WindowSettodefaultposition", "Set To Default Position", "");
}

void MenuBar1Class::Untitled3()
{
    AddMenu("HelpMenu", "Help");
    AddItem("HelpMenu", "HelpZP4UtilHelp", "ZP4Utility Help", "Ctrl+?");
    AddItem("HelpMenu", "HelpReleaseNotes", "ZP4 Firmware Release Notes", "");
    // AboutRole marks the item as the application's About entry for Qt's menu role handling.
    AddItem("HelpMenu", "HelpAboutZP4Util", "About ZP4 Utility", "")->setMenuRole(QAction::AboutRole);
    AddSeparator("HelpMenu", "UntitledSeparator");
    AddItem("HelpMenu", "BrowserHelp", "Open Help In Browser", "");
}

QMenu *MenuBar1Class::Menu(const QString &name) const
{
    // Menus made by addMenu are direct children of the bar; a menu nested deeper is not found.
    return findChild<QMenu *>(name, Qt::FindDirectChildrenOnly);
}

QAction *MenuBar1Class::Item(const QString &name) const
{
    // Only the direct items of each top-level menu are searched, not submenus.
    const auto menus = findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly);
    for (QMenu *menu : menus) {
        if (menu->objectName() == name)
            return menu->menuAction();
        const auto items = menu->actions();
        for (QAction *item : items)
            if (item->objectName() == name)
                return item;
    }
    return nullptr;
}

MenuBar1Class *MenuBar1()
{
    // The QPointer turns null when the bar is destroyed, so the next call builds a new bar; the
    // bar is created with no parent.
    static QPointer<MenuBar1Class> bar;
    if (!bar)
        bar = new MenuBar1Class();
    return bar;
}

#pragma once
// The menu bar: File, View, Window and Help. Every item carries its name as
// its objectName; choosing an item runs the main window's command registered
// under that name (Window1Class::InvokeMenuCommand). File > Quit ends the
// program the way closing the main window does.
//
// The main window shows the one bar returned by MenuBar1(). A window that
// shows the bar as well builds its own copy (new MenuBar1Class(window)): a
// Qt menu bar belongs to one window, and every copy runs the same commands.
#include <QMenuBar>

class QAction;
class QMenu;

class MenuBar1Class : public QMenuBar {
    Q_OBJECT
public:
    explicit MenuBar1Class(QWidget *parent = nullptr);

    // A menu or an item of the bar by name (menus are found by their own name
    // too), or null.
    QAction *Item(const QString &name) const;
    QMenu *Menu(const QString &name) const;

    // Sets the View marks of every bar (the main window's and each copy) from
    // the switches they show: Trace and Verbose Logging.
    static void ShowViewMarks();

private:
    void ShowOwnViewMarks();
    void Untitled0();   // File
    void Untitled1();   // View
    void Untitled2();   // Window
    void Untitled3();   // Help
    QMenu *AddMenu(const char *name, const char *caption);
    QAction *AddItem(const char *menu, const char *name, const char *caption, const char *shortcut,
                     bool checkable = false);
    void AddSeparator(const char *menu, const char *name);
};

// The one bar of the main window, built on the first call.
MenuBar1Class *MenuBar1();

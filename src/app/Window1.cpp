#include "app/Window1.h"

#include "link/DataIO.h"

#include <QPointer>
#include <QProcess>
#include <QScrollBar>
#include <QSerialPort>
#include <QTabWidget>
#include <QTcpSocket>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
QPointer<Window1Class> g_window;
}

Window1Class::Window1Class(QWidget *parent) : QMainWindow(parent)
{
    g_window = this;
    setWindowTitle(QStringLiteral("Halvex ZP4 Utility"));
    Serial1 = new QSerialPort(this);
    NetworkSocket = new QTcpSocket(this);
    DataIO1 = new DataIO(Serial1, NetworkSocket, this);
    MyShell = new QProcess(this);

    TabPanel1 = new QTabWidget(this);
    setCentralWidget(TabPanel1);
    for (const char *caption : {"Port", "Firmware", "Configuration", "Command Tester"}) {
        auto *page = new QWidget(TabPanel1);
        TabPanel1->addTab(page, QString::fromLatin1(caption));
    }
    StatusField = new QTextEdit(TabPanel1->widget(1));
    StatusField->setReadOnly(true);
    StatusField->setAcceptRichText(false);
    (new QVBoxLayout(TabPanel1->widget(1)))->addWidget(StatusField);

    Globals::setStatusSink(this);
}

Window1Class::~Window1Class()
{
    if (Globals::statusSink() == this)
        Globals::setStatusSink(nullptr);
}

Window1Class *Window1Class::instance() { return g_window.data(); }

Window1Class *Window1()
{
    if (!g_window)
        new Window1Class();
    return g_window.data();
}

void Window1Class::UpdateTimeStamp() { Globals::mTIMESTAMP = Globals::timeStampNow(); }

void Window1Class::SetStatus()
{
    UpdateTimeStamp();
    QTextCursor cursor(StatusField->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(Globals::mTIMESTAMP + Globals::m_StatusMsg + QLatin1Char('\n'));
    StatusField->update();
}

void Window1Class::ScrollStatusToEnd()
{
    QScrollBar *bar = StatusField->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void Window1Class::RedrawWindow() { update(); }

#include "app/Window1.h"

#include "about/AboutWindow.h"
#include "about/LicenseAgreement.h"
#include "about/UniHelpEngine.h"
#include "app/App.h"
#include "app/EasyPrefs.h"
#include "app/Locks.h"
#include "app/MenuBar1.h"
#include "connection/PortSelection.h"
#include "firmware/Download.h"
#include "dialogs/MyMsgBoxWin.h"
#include "editors/Morse.h"
#include "link/DataIO.h"
#include "macros/CommandMacroWin.h"
#include "macros/CommandMacroWin1.h"
#include "platform/Events.h"
#include "platform/Modal.h"
#include "platform/TextEditing.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QSerialPort>
#include <QTabBar>
#include <QTcpSocket>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace {
QPointer<Window1Class> g_window;

const QSize kDesignSize(600, 480);

QTimer *MakeTimer(Window1Class *window, const char *name)
{
    auto *timer = new QTimer(window);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(250);
    timer->setSingleShot(true);
    return timer;
}
} // namespace

Window1Class::Window1Class(QWidget *parent) : QMainWindow(parent)
{
    g_window = this;
    m_radioUse = new RadioUse(this);
    connect(m_radioUse, &RadioUse::closeAsked, this, &Window1Class::closeAsked);
    connect(m_radioUse, &RadioUse::closeRetry, this, [this] { close(); });

    // Layout: the shared menu bar and the window settings, then the controls.
    setMenuBar(MenuBar1());
    setupUi(this);
    setMaximumSize(32000, 32000);
    // The form measures its boxes in pixels and its text sizes in points of
    // 1/72 inch, one pixel each: keep the text at that many pixels so it
    // fits its box on a screen of any resolution.
    for (QWidget *control : centralwidget->findChildren<QWidget *>()) {
        QFont font = control->font();
        if ((font.resolveMask() & QFont::SizeResolved) && font.pointSize() > 0) {
            font.setPixelSize(font.pointSize());
            control->setFont(font);
        }
    }
    TabPanel1->tabBar()->setFont([this] {
        QFont font = TabPanel1->tabBar()->font();
        font.setPixelSize(12);
        return font;
    }());
    // The form's size is the content's, below the menu bar.
    resize(kDesignSize.width(), kDesignSize.height() + MenuBarHeight());

    // The control array, index = row * 4 + column.
    for (int i = 0; i < 16; ++i)
        CommandMacroButton[size_t(i)] =
            centralwidget->findChild<QPushButton *>(QStringLiteral("CommandMacroButton_%1").arg(i));

    // Non-visual controls, in form order.
    FTPTimer = MakeTimer(this, "FTPTimer");
    NewRevisionsTimer = MakeTimer(this, "NewRevisionsTimer");
    ZP4RevisionsTimer = MakeTimer(this, "ZP4RevisionsTimer");
    SendAllTimer = MakeTimer(this, "SendAllTimer");
    SendNewTimer = MakeTimer(this, "SendNewTimer");
    killTimer = MakeTimer(this, "killTimer");
    licenseTimer = MakeTimer(this, "licenseTimer");
    TerminalTBtimer = MakeTimer(this, "TerminalTBtimer");

    MyShell = new QProcess(this);
    MyShell->setObjectName(QStringLiteral("MyShell"));
    Serial1 = new QSerialPort(this);
    Serial1->setObjectName(QStringLiteral("Serial1"));
    Serial1->setBaudRate(QSerialPort::Baud9600);
    Serial1->setDataBits(QSerialPort::Data8);
    Serial1->setParity(QSerialPort::NoParity);
    Serial1->setStopBits(QSerialPort::OneStop);
    Serial1->setFlowControl(QSerialPort::NoFlowControl);
    // The form gives the socket the address 10.0.1.8:8899; the link sets the
    // address and port of the run before every connect.
    NetworkSocket = new QTcpSocket(this);
    NetworkSocket->setObjectName(QStringLiteral("NetworkSocket"));
    DataIO1 = new DataIO(Serial1, NetworkSocket, this);
    DataIO1->setObjectName(QStringLiteral("DataIO1"));
    DataIO1->RequestToSend = false;
    DataIO1->Baud = 0;

    FormLocks = new Locks(centralwidget, kDesignSize);

    ConnectControls();
    AddMenuHandlers(this);

    // The controls' open handlers, in form order.
    SerialPortMenu_Open();
    PortCheck_Open();
    PortField_Open();
    StaticText19_Open();
    TesterField_Open();
    StatusField_Open();
    DisplayStatus_Open();

    Globals::setStatusSink(this);
}

Window1Class::~Window1Class()
{
    if (Globals::statusSink() == this)
        Globals::setStatusSink(nullptr);
}

void Window1Class::ConnectControls()
{
    connect(TabPanel1, &QTabWidget::currentChanged, this, [this] { TabPanel1_Change(); });

    // Port tab.
    connect(SerialPortMenu, &QComboBox::currentIndexChanged, this, [this] { SerialPortMenu_Change(); });
    connect(PortCheck, &QCheckBox::toggled, this, [this] { PortCheck_Action(); });
    connect(PortField, &QLineEdit::textChanged, this, [this] { PortField_TextChange(); });
    connect(RefreshPortButton, &QPushButton::clicked, this, [this] { RefreshPortButton_Action(); });
    connect(TestCommunicationsButton, &QPushButton::clicked, this, [this] { TestCommunicationsButton_Action(); });
    connect(IPField, &QLineEdit::textChanged, this, [this] { IPField_TextChange(); });
    connect(PortNumField, &QLineEdit::textChanged, this, [this] { PortNumField_TextChange(); });
    connect(NetworkCB, &QCheckBox::toggled, this, [this] { NetworkCB_Action(); });

    // Firmware tab.
    connect(DefaultButton, &QPushButton::clicked, this, [this] { DefaultButton_Action(); });
    connect(BrowseButton, &QPushButton::clicked, this, [this] { BrowseButton_Action(); });
    connect(GetRevButton, &QPushButton::clicked, this, [this] { GetRevButton_Action(); });
    connect(CopyNewFilesButton, &QPushButton::clicked, this, [this] { CopyNewFilesButton_Action(); });
    connect(SendZP4Button, &QPushButton::clicked, this, [this] { SendZP4Button_Action(); });
    connect(StatusField, &QTextEdit::textChanged, this, [this] { StatusField_TextChange(); });

    // Configuration tab.
    connect(SaveConfigButton, &QPushButton::clicked, this, [this] { SaveConfigButton_Action(); });
    connect(RestoreConfigButton, &QPushButton::clicked, this, [this] { RestoreConfigButton_Action(); });
    connect(EditBannerButton, &QPushButton::clicked, this, [this] { EditBannerButton_Action(); });
    connect(EditCWMemoriesButton, &QPushButton::clicked, this, [this] { EditCWMemoriesButton_Action(); });

    // Command Tester tab.
    for (int i = 0; i < 16; ++i) {
        connect(CommandMacroButton[size_t(i)], &QPushButton::clicked, this, [this, i] {
            emit CommandMacroButtonPressed(i);
            CommandMacroButton_Action(i);
        });
    }
    connect(EditMacrosButton, &QPushButton::clicked, this, [this] { EditMacrosButton_Action(); });
    connect(ClearTextButton, &QPushButton::clicked, this, [this] { ClearTextButton_Action(); });

    // Timers, shell, port and socket.
    connect(FTPTimer, &QTimer::timeout, this, [this] { FTPTimer_Action(); });
    connect(NewRevisionsTimer, &QTimer::timeout, this, [this] { NewRevisionsTimer_Action(); });
    connect(ZP4RevisionsTimer, &QTimer::timeout, this, [this] { ZP4RevisionsTimer_Action(); });
    connect(SendAllTimer, &QTimer::timeout, this, [this] { SendAllTimer_Action(); });
    connect(SendNewTimer, &QTimer::timeout, this, [this] { SendNewTimer_Action(); });
    connect(killTimer, &QTimer::timeout, this, [this] { killTimer_Action(); });
    connect(licenseTimer, &QTimer::timeout, this, [this] { licenseTimer_Action(); });
    connect(TerminalTBtimer, &QTimer::timeout, this, [this] { TerminalTBtimer_Action(); });
    connect(MyShell, &QProcess::finished, this, [this] { MyShell_Completed(); });
    connect(MyShell, &QProcess::readyReadStandardOutput, this, [this] { MyShell_DataAvailable(); });
    connect(MyShell, &QProcess::readyReadStandardError, this, [this] { MyShell_DataAvailable(); });
    connect(Serial1, &QSerialPort::readyRead, this, [this] { Serial1_DataAvailable(); });
    connect(NetworkSocket, &QTcpSocket::readyRead, this, [this] { NetworkSocket_DataAvailable(); });
    connect(NetworkSocket, &QTcpSocket::connected, this, [this] { NetworkSocket_Connected(); });

    // Keys, mouse presses and focus changes reach the handlers through the
    // event filter; every widget of the window passes its keys to the
    // window's own key handler as well.
    installEventFilter(this);
    const auto widgets = findChildren<QWidget *>();
    for (QWidget *widget : widgets)
        widget->installEventFilter(this);
    StatusField->viewport()->installEventFilter(this);
    TesterTermField->viewport()->installEventFilter(this);
    // The log and the terminal show the window's edit menu only, keep the
    // Tab key, and the terminal shows its selection only while focused.
    for (QTextEdit *area : {StatusField, TesterTermField}) {
        TextEditing::Prepare(area);
        TextEditing::KeepTabKey(area);
    }
    TextEditing::HideSelectionWithoutFocus(TesterTermField);
}

bool Window1Class::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Qt hands a key that a widget ignores on to its parents: act on the
        // first delivery only.
        auto *key = static_cast<QKeyEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        if (key == m_keyEvent && key->key() == m_keyCode && m_keyTarget && widget && widget != m_keyTarget
            && widget->isAncestorOf(m_keyTarget))
            break;
        m_keyEvent = key;
        m_keyCode = key->key();
        m_keyTarget = widget;
        bool consumed = false;
        if (watched == PortField)
            consumed = PortField_KeyDown(key);
        else if (watched == FolderPath)
            consumed = FolderPath_KeyDown(key);
        else if (watched == TesterTermField)
            consumed = TesterTermField_KeyDown(key);
        else if (watched == TesterField)
            consumed = TesterField_KeyDown(key);
        else if (watched == IPField)
            consumed = IPField_KeyDown(key);
        else if (watched == StatusField)
            consumed = StatusField_KeyDown(key);
        if (consumed)
            return true;
        // A key that a text field takes (Ctrl+A, Ctrl+X in the command field)
        // is that field's alone: it never reaches the log or the terminal.
        if (!TakesKeysItself(widget))
            Event_KeyDown(key);
        break;
    }
    case QEvent::KeyRelease:
        m_keyEvent = nullptr;
        break;
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (watched == StatusField->viewport())
            return StatusField_MouseDown(mouse);
        if (watched == TesterTermField->viewport())
            return TesterTermField_MouseDown(mouse);
        break;
    }
    case QEvent::FocusOut:
        if (watched == PortField)
            PortField_LostFocus();
        else if (watched == IPField)
            IPField_LostFocus();
        else if (watched == PortNumField)
            PortNumField_LostFocus();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool Window1Class::TakesKeysItself(const QWidget *widget)
{
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget))
        return true;
    if (auto *edit = qobject_cast<const QTextEdit *>(widget))
        return !edit->isReadOnly();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    return false;
}

int Window1Class::MenuBarHeight() const
{
    QMenuBar *bar = menuBar();
    if (!bar || bar->isHidden() || bar->isNativeMenuBar())
        return 0;
    return bar->isVisible() ? bar->height() : bar->sizeHint().height();
}

int Window1Class::ContentHeight() const { return height() - MenuBarHeight(); }

// ---- accessor ----

Window1Class *Window1Class::instance() { return g_window.data(); }

Window1Class *Window1()
{
    if (!g_window)
        new Window1Class();
    return g_window.data();
}

// ---- status line ----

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

// ---- open, close, activation ----

namespace {

const char *const kPrefsFile = ".ZP4UtilPrefs";

// A stored window coordinate, kept in a range Qt's arithmetic cannot overflow.
int Coordinate(qint64 value) { return int(std::clamp<qint64>(value, -1000000, 1000000)); }

// Sets a check box and runs its handler, also when it already had the value
// (Qt reports only real changes).
void SetChecked(QAbstractButton *box, bool on, const std::function<void()> &handler)
{
    if (box->isChecked() != on)
        box->setChecked(on);
    else
        handler();
}

void SetText(QLineEdit *field, const QString &text, const std::function<void()> &handler)
{
    if (field->text() != text)
        field->setText(text);
    else
        handler();
}

} // namespace

bool Window1Class::RefusedWhileRadioInUse(const QObject *asker) const
{
    if (!RadioInUse(asker))
        return false;
    Modal::beep();
    return true;
}

bool Window1Class::BoxRefusedWhileWorkRuns() const
{
    if (!m_radioUse || !m_radioUse->BoxesHeldBack())
        return false;
    Modal::beep();
    return true;
}

void Window1Class::Event_Open()
{
    // The program ends with its main window; start-up holds back the handlers.
    QApplication::setQuitOnLastWindowClosed(true);
    mStartup = true;
    m_closeAskedInStartup = false;
    std::optional<RadioActionScope> startup(std::in_place, this, RadioAction::StartUp);
    setWindowTitle(QStringLiteral("Halvex ZP4 Utility Revision ") + AppShortVersion());

    // Without the licence text the program does not start. The window goes
    // out of sight (hidden as well: not every window system lets a program
    // place its window), and the kill timer reports and quits.
    const QString help = Globals::appHelpFolder;
    if (help.isEmpty() || !QFileInfo(QDir(help).filePath(QStringLiteral("License.rtf"))).isFile()) {
        // Closing the report's box must not end the program behind our back.
        QApplication::setQuitOnLastWindowClosed(false);
        move(x(), 10000);
        hide();
        killTimer->start();
        return;
    }

    // The settings of the last run.
    EasyPrefs::InitPrefFile(QString::fromLatin1(kPrefsFile));
    if (!EasyPrefs::loadProblem.isEmpty())
        Modal::messageBox(this, QString(), EasyPrefs::loadProblem, QMessageBox::Warning);
    Globals::m_PortField = EasyPrefs::GetPrefString(QStringLiteral("PortField"), QStringLiteral("/dev/ttyUSB0"));
    Globals::m_PortCheck = EasyPrefs::GetPrefBoolean(QStringLiteral("PortCheck"), false);
    m_Port = -1;
    m_PortName = EasyPrefs::GetPrefString(QStringLiteral("PortName"), QString());
    Globals::m_FolderPath = EasyPrefs::GetPrefString(QStringLiteral("FolderPath"), QString());
    Globals::m_ConfigFolderPath = EasyPrefs::GetPrefString(QStringLiteral("ConfigFolderPath"), QString());
    Globals::m_Verbose = EasyPrefs::GetPrefBoolean(QStringLiteral("Verbose"), false);
    if (ViewVerboseLogging())
        ViewVerboseLogging()->setChecked(Globals::m_Verbose);
    Globals::m_Networked = EasyPrefs::GetPrefBoolean(QStringLiteral("Network"), false);
    Globals::m_IP = EasyPrefs::GetPrefString(QStringLiteral("NetworkIP"), QStringLiteral("10.10.100.254"));
    Globals::m_PortNum = EasyPrefs::GetPrefPortNumber(QStringLiteral("NetworkPort"), 8899);
    // The firmware server: kept in the preferences, no control shows it.
    Download::m_FTPServer = EasyPrefs::GetPrefString(QStringLiteral("FTPServer"), Download::DefaultServer());
    SetChecked(NetworkCB, Globals::m_Networked, [this] { NetworkCB_Action(); });
    SetText(IPField, Globals::m_IP, [this] { IPField_TextChange(); });
    SetText(PortNumField, QString::number(Globals::m_PortNum), [this] { PortNumField_TextChange(); });
    Globals::m_TabPanel = EasyPrefs::GetPrefNumber(QStringLiteral("Tab"), 0);
    Globals::m_TraceMode = EasyPrefs::GetPrefBoolean(QStringLiteral("TraceMode"), false);
    Globals::m_FirmwareStatus = QStringLiteral("Unknown");
    if (ViewTrace())
        ViewTrace()->setChecked(Globals::m_TraceMode);

    // The macro buttons.
    mCommandMacroButtonText.clear();
    mCommandMacroCommandText.clear();
    for (int n = 1; n <= 16; ++n)
        mCommandMacroButtonText.append(
            EasyPrefs::GetPrefString(QStringLiteral("Macro%1Button").arg(n), QStringLiteral("Macro %1").arg(n)));
    for (int n = 1; n <= 16; ++n)
        mCommandMacroCommandText.append(EasyPrefs::GetPrefString(QStringLiteral("Macro%1Command").arg(n), QString()));
    for (int i = 0; i < 16; ++i)
        CommandMacroButton[size_t(i)]->setText(mCommandMacroButtonText.at(i));

    // The geometry, as stored.
    const int left = Coordinate(EasyPrefs::GetPrefNumber(QStringLiteral("winLEFT"), x()));
    const int width = Coordinate(EasyPrefs::GetPrefNumber(QStringLiteral("winWIDTH"), this->width()));
    const int top = Coordinate(EasyPrefs::GetPrefNumber(QStringLiteral("winTOP"), y()));
    const int height = Coordinate(EasyPrefs::GetPrefNumber(QStringLiteral("winHEIGHT"), ContentHeight()));
    move(left, top);
    resize(width, height + MenuBarHeight());
    const int restoredTop = y();

    // The licence agreement on the first run.
    if (EasyPrefs::GetPrefNumber(QStringLiteral("First"), 0) == 0) {
        // While the window is hidden, the agreement closing is not the last
        // window closing.
        QApplication::setQuitOnLastWindowClosed(false);
        hide();
        LicenseAgreement()->ShowModal();
        if (Events::quitting())
            return;   // the agreement could not be shown and has ended the program
        if (!m_Agree) {
            mStartup = false;
            move(x(), restoredTop);
            startup.reset();
            QuitProgram(0);
            return;
        }
        show();
        move(x(), restoredTop);
        QApplication::setQuitOnLastWindowClosed(true);
    }

    Morse::initMorse();

    // The default folders.
    const QString home = QDir::homePath();
    if (!home.isEmpty() && QDir(home).exists()) {
        QDir homeDir(home);
        if (!homeDir.exists(QStringLiteral("Halvex")))
            homeDir.mkdir(QStringLiteral("Halvex"));
        const QDir halvex(homeDir.filePath(QStringLiteral("Halvex")));
        if (!halvex.exists(QStringLiteral("ZP4_Firmware")))
            halvex.mkdir(QStringLiteral("ZP4_Firmware"));
        if (Globals::m_FolderPath.isEmpty())
            Globals::m_FolderPath = halvex.absoluteFilePath(QStringLiteral("ZP4_Firmware")) + QLatin1Char('/');
        if (!halvex.exists(QStringLiteral("ZP4_Configuration")))
            halvex.mkdir(QStringLiteral("ZP4_Configuration"));
        if (Globals::m_ConfigFolderPath.isEmpty())
            Globals::m_ConfigFolderPath =
                halvex.absoluteFilePath(QStringLiteral("ZP4_Configuration")) + QLatin1Char('/');
    }

    // The firmware folder on show and the version line in the log.
    FolderPath->setText(QString(Globals::m_FolderPath).replace(QLatin1Char(':'), QLatin1Char('/')));
    Globals::SetStatusText(QStringLiteral("Halvex ZP4 Utility for Linux Version ") + AppShortVersion(), false);

    // The serial ports; the later of two equal names wins.
    const QList<PortSelection::Port> ports = PortSelection::AvailablePorts();
    DataIO1->RequestToSend = false;
    SerialPortMenu->clear();
    for (qsizetype i = 0; i < ports.size(); ++i) {
        SerialPortMenu->addItem(ports.at(i).name, ports.at(i).path);
        if (ports.at(i).name.compare(m_PortName, Qt::CaseInsensitive) == 0)
            m_Port = i;
    }
    SerialPortMenu->setCurrentIndex(-1);   // adding the first row selected it

    // Open the saved port, or connect to the server. The server link does
    // not depend on the machine's serial ports.
    const bool networked = Globals::m_Networked;
    if (m_Port == -1 && networked)
        m_Port = 0;
    const auto restoreControls = [this] {
        SetText(PortField, Globals::m_PortField, [this] { PortField_TextChange(); });
        SetChecked(PortCheck, Globals::m_PortCheck, [this] { PortCheck_Action(); });
    };
    if (networked) {
        restoreControls();
        if (Globals::m_PortCheck)
            DataIO1->SerialPort = Globals::m_PortField;
        else if (m_Port < ports.size())
            DataIO1->SerialPort = ports.at(m_Port).path;
        if (!OpenLink(QString()))
            m_Port = -1;   // the link has shown its own message
    } else if (ports.isEmpty()) {
        Modal::beep();
        Modal::messageBox(this, QString(),
                          QStringLiteral("System has no serial ports!  No way to communicate with ZP4!"));
    } else if (m_Port >= 0 && m_Port < ports.size() && !PortSelection::IsModem(ports.at(m_Port).name)) {
        restoreControls();
        QString name;
        if (Globals::m_PortCheck) {
            DataIO1->SerialPort = Globals::m_PortField;
            name = Globals::m_PortField;
        } else {
            DataIO1->SerialPort = ports.at(m_Port).path;
            name = ports.at(m_Port).name;
        }
        if (!OpenLink(name)) {
            Modal::beep();
            Modal::messageBox(this, QString(), QStringLiteral("Error opening serial port"));
        }
    }

    SetPushButtonHeights();
    if (!networked)
        SerialPortMenu->setCurrentIndex(int(m_Port));
    Checklocalfiles();

    // Identify the radio, or send the user to the "Port" tab.
    const auto selectTab = [this](qint64 tab) {
        if (TabPanel1->currentIndex() == tab)
            TabPanel1_Change();
        else if (tab >= INT_MIN && tab <= INT_MAX)
            TabPanel1->setCurrentIndex(int(tab));
    };
    if (m_Port >= 0) {
        CheckZP4Revisions();
        CheckNewRevisions();
        selectTab(Globals::m_TabPanel);
    } else {
        selectTab(0);
    }

    // Start-up is over. The path put in the field above is the one in use,
    // not an edit to apply when the field is left.
    bPortFieldChange = false;
    mStartup = false;
    move(x(), restoredTop);
}

void Window1Class::Event_Close()
{
    if (mStartup || m_closeAskedInStartup)
        return;
    using namespace EasyPrefs;
    SetPrefBoolean(QStringLiteral("PortCheck"), Globals::m_PortCheck);
    SetPrefString(QStringLiteral("PortField"), Globals::m_PortField);
    SetPrefNumber(QStringLiteral("winLEFT"), x());
    SetPrefNumber(QStringLiteral("winWIDTH"), width());
    SetPrefNumber(QStringLiteral("winTOP"), y());
    SetPrefNumber(QStringLiteral("winHEIGHT"), ContentHeight());
    SetPrefBoolean(QStringLiteral("Verbose"), Globals::m_Verbose);
    if (m_Agree)
        SetPrefNumber(QStringLiteral("First"), 1);
    SetPrefNumber(QStringLiteral("Tab"), Globals::m_TabPanel);
    SetPrefString(QStringLiteral("FolderPath"), Globals::m_FolderPath);
    SetPrefNumber(QStringLiteral("Port"), m_Port);
    SetPrefString(QStringLiteral("PortName"), m_PortName);
    SetPrefBoolean(QStringLiteral("TraceMode"), Globals::m_TraceMode);
    // The hidden firmware server key appears in the file only when set.
    if (Download::m_FTPServer != Download::DefaultServer())
        SetPrefString(QStringLiteral("FTPServer"), Download::m_FTPServer);
    for (int i = 0; i < 16; ++i)
        SetPrefString(QStringLiteral("Macro%1Button").arg(i + 1), mCommandMacroButtonText.value(i));
    for (int i = 0; i < 16; ++i)
        SetPrefString(QStringLiteral("Macro%1Command").arg(i + 1), mCommandMacroCommandText.value(i));
    WritePrefsFile();
}

void Window1Class::killTimer_Action()
{
    // The main window is out of sight: the box stands on its own, in the
    // middle of the screen.
    Modal::messageBox(nullptr, QString(),
                      QStringLiteral("ERROR: The HELP folder must be in the\nsame location as the ZP4 Utility app."));
    // Without its licence text the program has not started: an error exit.
    QuitProgram(LicenseAgreementClass::kMissingLicenceExitCode);
}

void Window1Class::licenseTimer_Action()
{
    const bool autoQuit = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    LicenseAgreement()->ShowModal();
    if (Events::quitting())
        return;
    if (!m_Agree) {
        QuitProgram(0);
        return;
    }
    show();
    QApplication::setQuitOnLastWindowClosed(autoQuit);
}

void Window1Class::Event_Activate() { Globals::hasFocus = true; }
void Window1Class::Event_Deactivate() { Globals::hasFocus = false; }

void Window1Class::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            Event_Activate();
        else
            Event_Deactivate();
    }
    QMainWindow::changeEvent(event);
}

void Window1Class::closeEvent(QCloseEvent *event)
{
    // Code further up the stack still uses the window and the link: the
    // close happens once that work has ended.
    if (!m_closed && m_radioUse && m_radioUse->CloseMustWait(mStartup)) {
        event->ignore();
        if (mStartup)
            m_closeAskedInStartup = true;
        return;
    }
    event->accept();
    if (m_closed)
        return;
    if (m_radioUse)
        m_radioUse->CloseGoesAhead();
    m_closed = true;
    // The controls' close handlers put their settings into the store before
    // the window's close sequence writes it.
    SerialPortMenu_Close();
    NetworkCB_Close();
    IPField_Close();
    PortNumField_Close();
    Event_Close();
    // The program ends with its main window, whatever else is open. The other
    // windows close first, while the link is still open: their close handlers
    // may still talk to the radio (the CW memory editor's "xqh;").
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        if (window != this && window->isVisible())
            window->close();
    // Nothing reaches the radio once the window has closed, also from code
    // still on the stack below this close (a download's status refresh).
    DataIO1->XmitWait();
    DataIO1->Close();
    Modal::quit(m_exitCode);
}

void Window1Class::QuitProgram(int code)
{
    Window1Class *window = instance();
    if (window && !window->m_closed) {
        window->m_exitCode = code;
        window->close();
        if (window->m_closed || Events::closeWaiting())
            return;   // closed, or closes (and quits) once its work has ended
    }
    Modal::quit(code);
}

void Window1Class::SetPushButtonHeights()
{
    // The list is taken again on each pass: a handler may add controls.
    for (int i = 0; i < findChildren<QPushButton *>().size(); ++i) {
        QPushButton *button = findChildren<QPushButton *>().at(i);
        if (button->window() == this)
            button->resize(button->width(), 25);
    }
    FormLocks->Apply();
}

// ---- tab change, keys, message box ----

void Window1Class::TabPanel1_Change()
{
    Globals::m_TabPanel = TabPanel1->currentIndex();
    if (Globals::m_TabPanel == 3) {
        const bool main = Globals::FirmwareStatusIs("Main");
        for (QPushButton *button : CommandMacroButton)
            button->setEnabled(main);
        if (main)
            TesterField->setFocus();
    } else if (Globals::m_TabPanel == 1) {
        StatusField->setFocus();
    }
}

bool Window1Class::Event_KeyDown(QKeyEvent *key)
{
    if (!(key->modifiers() & Qt::ControlModifier))
        return false;
    QTextEdit *target = nullptr;
    if (Globals::m_TabPanel == 1)
        target = StatusField;
    else if (Globals::m_TabPanel == 3)
        target = TesterTermField;
    if (!target)
        return false;
    // By key, not text: with Shift the text is a capital, with Ctrl a control
    // character. Cut works in the read-only log and terminal too.
    using TextEditing::Command;
    switch (key->key()) {
    case Qt::Key_A:
        TextEditing::Perform(target, Command::SelectAll);
        break;
    case Qt::Key_C:
        TextEditing::Perform(target, Command::Copy);
        break;
    case Qt::Key_X:
        TextEditing::Perform(target, Command::Cut);
        break;
    default:
        break;
    }
    return false;
}

void Window1Class::DisplayStatus_Open() {}

void Window1Class::MyMsgBox(const QString &message)
{
    MyMsgBoxWinClass *box = MyMsgBoxWin();
    box->MyMsgBoxText->setTextFormat(Qt::PlainText);
    box->MyMsgBoxText->setText(message);
    box->Show();
}

// ---- menus ----

QAction *Window1Class::MenuItem(const char *name)
{
    auto *bar = qobject_cast<MenuBar1Class *>(menuBar());
    return bar ? bar->Item(QString::fromLatin1(name)) : nullptr;
}

QMenu *Window1Class::MenuNamed(const char *name)
{
    auto *bar = qobject_cast<MenuBar1Class *>(menuBar());
    return bar ? bar->Menu(QString::fromLatin1(name)) : nullptr;
}

QMenu *Window1Class::FileMenu() { return MenuNamed("FileMenu"); }
QAction *Window1Class::FileQuit() { return MenuItem("FileQuit"); }
QMenu *Window1Class::ViewMenu() { return MenuNamed("ViewMenu"); }
QAction *Window1Class::ViewTrace() { return MenuItem("ViewTrace"); }
QAction *Window1Class::ViewVerboseLogging() { return MenuItem("ViewVerboseLogging"); }
QMenu *Window1Class::WindowMenu() { return MenuNamed("WindowMenu"); }
QAction *Window1Class::WindowMinimize() { return MenuItem("WindowMinimize"); }
QAction *Window1Class::WindowZoom() { return MenuItem("WindowZoom"); }
QAction *Window1Class::UntitledSeparator0() { return MenuItem("UntitledSeparator0"); }
QAction *Window1Class::WindowSettodefaultposition() { return MenuItem("WindowSettodefaultposition"); }
QMenu *Window1Class::HelpMenu() { return MenuNamed("HelpMenu"); }
QAction *Window1Class::HelpZP4UtilHelp() { return MenuItem("HelpZP4UtilHelp"); }
QAction *Window1Class::HelpReleaseNotes() { return MenuItem("HelpReleaseNotes"); }
QAction *Window1Class::HelpAboutZP4Util() { return MenuItem("HelpAboutZP4Util"); }
QAction *Window1Class::UntitledSeparator() { return MenuItem("UntitledSeparator"); }
QAction *Window1Class::BrowserHelp() { return MenuItem("BrowserHelp"); }

void Window1Class::AddMenuHandlers(Window1Class *window)
{
    const std::pair<const char *, bool (Window1Class::*)()> handlers[] = {
        {"HelpAboutZP4Util", &Window1Class::HelpAboutZP4Util_Action},
        {"HelpReleaseNotes", &Window1Class::HelpReleaseNotes_Action},
        {"HelpZP4UtilHelp", &Window1Class::HelpZP4UtilHelp_Action},
        {"ViewVerboseLogging", &Window1Class::ViewVerboseLogging_Action},
        {"FileExit", &Window1Class::FileExit_Action},
        {"EditCommandMacros", &Window1Class::EditCommandMacros_Action},
        {"EditCWTerminalMemories", &Window1Class::EditCWTerminalMemories_Action},
        {"EditRTTYTerminalMemories", &Window1Class::EditRTTYTerminalMemories_Action},
        {"EditPSKTerminalMemories", &Window1Class::EditPSKTerminalMemories_Action},
        {"ViewTrace", &Window1Class::ViewTrace_Action},
        {"BrowserHelp", &Window1Class::BrowserHelp_Action},
        {"WindowMinimize", &Window1Class::WindowMinimize_Action},
        {"WindowZoom", &Window1Class::WindowZoom_Action},
        {"WindowSettodefaultposition", &Window1Class::WindowSettodefaultposition_Action},
    };
    for (const auto &[name, handler] : handlers)
        window->m_menuCommands.add(QString::fromLatin1(name), [window, action = handler] { return (window->*action)(); });
}

bool Window1Class::HelpAboutZP4Util_Action()
{
    AboutWindow()->Show();
    return false;
}

bool Window1Class::HelpReleaseNotes_Action() { return ShowReleaseNotes(); }

bool Window1Class::HelpZP4UtilHelp_Action()
{
    // The page of the engine's own help folder; the engine shows it.
    if (UniHelpEngine *engine = UniHelpGlobals::UniHelp)
        engine->Run(QDir(engine->HelpFolder).filePath(QStringLiteral("ZP4Utility.htm")));
    return false;
}

bool Window1Class::ToggleMenuCheck(QAction *item, bool &flag)
{
    if (!item)
        return false;
    if (item->isChecked()) {
        item->setChecked(false);
        flag = false;
    } else {
        item->setChecked(true);
        flag = true;
    }
    // Every other copy of the bar (the Yes/Cancel window's) shows the switch too.
    MenuBar1Class::ShowViewMarks();
    return false;
}

bool Window1Class::ViewVerboseLogging_Action() { return ToggleMenuCheck(ViewVerboseLogging(), Globals::m_Verbose); }
bool Window1Class::ViewTrace_Action() { return ToggleMenuCheck(ViewTrace(), Globals::m_TraceMode); }

bool Window1Class::FileExit_Action()
{
    close();
    return false;
}

bool Window1Class::EditCommandMacros_Action()
{
    CommandMacroWin1()->Show();
    return false;
}

bool Window1Class::EditCWTerminalMemories_Action()
{
    m_editmode = 1;   // before the editor is built: a new one loads its rows by it
    CommandMacroWinClass *editor = CommandMacroWin();
    editor->setWindowTitle(QStringLiteral("Edit CW Memories"));
    editor->Show();
    return false;
}

bool Window1Class::EditRTTYTerminalMemories_Action()
{
    m_editmode = 2;
    CommandMacroWinClass *editor = CommandMacroWin();
    editor->setWindowTitle(QStringLiteral("Edit RTTY Memories"));
    editor->Show();
    return false;
}

bool Window1Class::EditPSKTerminalMemories_Action()
{
    m_editmode = 3;
    CommandMacroWinClass *editor = CommandMacroWin();
    editor->setWindowTitle(QStringLiteral("Edit PSK31 Memories"));
    editor->Show();
    return false;
}

bool Window1Class::BrowserHelp_Action()
{
    Modal::openUrl(QUrl::fromLocalFile(QDir(Globals::appHelpFolder).filePath(QStringLiteral("ZP4Utility.htm"))));
    return false;
}

bool Window1Class::WindowMinimize_Action()
{
    showMinimized();
    return false;
}

bool Window1Class::WindowZoom_Action()
{
    showMaximized();
    return false;
}

QPoint Window1Class::DefaultPosition(int availableWidth, int screenTop, int width, int height)
{
    const double left = (double(availableWidth) - double(width)) / 2.0;
    const double top = double(screenTop) + double(height) / 3.0;
    return QPoint(int(std::trunc(left)), int(std::trunc(top)));
}

bool Window1Class::WindowSettodefaultposition_Action()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    move(DefaultPosition(screen->availableGeometry().width(), screen->geometry().top(), width(), ContentHeight()));
    return false;
}

#include "connection/PortSelection.h"

#include "app/Window1.h"
#include "link/DataIO.h"
#include "link/Globals.h"
#include "platform/Modal.h"

#include <QKeyEvent>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QSignalBlocker>

namespace {
PortSelection::Catalogue g_catalogue;
} // namespace

namespace PortSelection {

QList<Port> AvailablePorts()
{
    if (g_catalogue)
        return g_catalogue();
    QList<Port> ports;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos)
        ports.append(Port{info.portName(), info.systemLocation()});
    return ports;
}

std::optional<Port> FindByPath(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QList<Port> ports = AvailablePorts();
    for (const Port &port : ports)
        if (port.path == path)
            return port;
    return std::nullopt;
}

QString NameForPath(const QString &path)
{
    if (const auto port = FindByPath(path))
        return port->name;
    const QString dev = QStringLiteral("/dev/");
    return path.startsWith(dev) ? path.mid(dev.size()) : path;
}

bool IsModem(const QString &name) { return name.compare(QLatin1String("modem"), Qt::CaseInsensitive) == 0; }

void SetCatalogueForTests(Catalogue catalogue) { g_catalogue = std::move(catalogue); }

} // namespace PortSelection

// ---- the Port tab's serial-port handlers ----

namespace {

void UnableToOpen(QWidget *parent, const QString &name)
{
    Modal::messageBox(parent, QString(), QStringLiteral("Unable to open serial port ") + name);
}

// The row the port list showed last, so that a refused choice can be taken
// back.
constexpr const char *kShownRow = "zp4ShownRow";

// Puts a control back as it was without running its handler again.
template <class Control, class Setter>
void PutBack(Control *control, Setter setter)
{
    const QSignalBlocker blocker(control);
    setter(control);
}

} // namespace

bool Window1Class::OpenLink(const QString &portName)
{
    const bool opened = DataIO1->Open();
    if (Globals::m_Networked) {
        m_linkPath.clear();
        m_linkName = opened ? Globals::m_IP + QLatin1Char(':') + QString::number(Globals::m_PortNum) : QString();
    } else {
        m_linkPath = opened ? DataIO1->SerialPort : QString();
        m_linkName = opened ? portName : QString();
    }
    return opened;
}

QString Window1Class::OpenedLinkName() const
{
    if (Globals::m_Networked)
        return m_linkName.isEmpty() ? Globals::m_IP + QLatin1Char(':') + QString::number(Globals::m_PortNum)
                                    : m_linkName;
    // The port that is open now: the one opened here under the name it was
    // chosen by, or, if the link was reopened elsewhere, the port itself.
    if (Serial1->isOpen() && (m_linkPath.isEmpty() || Serial1->portName() != PortSelection::NameForPath(m_linkPath)))
        return Serial1->portName();
    return m_linkName;
}

void Window1Class::SerialPortMenu_Open() { SerialPortMenu->resize(SerialPortMenu->width(), 30); }

// While a radio action uses the link the port is not changed under it: the
// list, the device-path box and field and "Refresh Port List" beep and stay
// as they were. (Start-up sets them itself while it runs.)
void Window1Class::SerialPortMenu_Change()
{
    if (!mStartup && RefusedWhileRadioInUse()) {
        const QVariant shown = SerialPortMenu->property(kShownRow);
        const int row = shown.isValid() ? shown.toInt() : int(m_Port);
        PutBack(SerialPortMenu, [row](QComboBox *menu) { menu->setCurrentIndex(row); });
        return;
    }
    SerialPortMenu->setProperty(kShownRow, SerialPortMenu->currentIndex());
    if (mStartup)
        return;
    const int row = SerialPortMenu->currentIndex();
    if (row < 0)
        return;   // the menu was emptied: nothing chosen
    if (Globals::m_PortCheck) {
        if (PortCheck->isChecked())
            PortCheck->setChecked(false);   // its handler closes the link
        else
            PortCheck_Action();
        Globals::m_PortCheck = false;
    }
    m_Port = row;
    // The row's port is looked up again by its device path: one unplugged
    // since the list was built is missing now, not replaced by another.
    const QString rowName = SerialPortMenu->itemText(row);
    const auto port = PortSelection::FindByPath(SerialPortMenu->itemData(row).toString());
    m_PortName = port ? port->name : rowName;
    DataIO1->Close();
    m_linkName.clear();
    m_linkPath.clear();
    if (!port) {
        UnableToOpen(this, rowName);
        return;
    }
    DataIO1->SerialPort = port->path;
    if (!OpenLink(port->name)) {
        UnableToOpen(this, port->name);
        return;
    }
    if (PortCheck->isChecked())
        PortCheck->setChecked(false);
}

void Window1Class::SerialPortMenu_Close() { m_Port = SerialPortMenu->currentIndex(); }

void Window1Class::PortCheck_Open() { PortCheck->setVisible(true); }

void Window1Class::PortCheck_Action()
{
    if (!mStartup && RefusedWhileRadioInUse()) {
        PutBack(PortCheck, [](QCheckBox *box) { box->setChecked(Globals::m_PortCheck); });
        return;
    }
    Globals::m_PortCheck = PortCheck->isChecked();
    if (PortCheck->isChecked() && !mStartup) {
        const QString path = PortField->text();
        if (path.isEmpty())
            return;   // the port in use stays open
        DataIO1->Close();
        DataIO1->SerialPort = path;
        if (!OpenLink(path))
            UnableToOpen(this, PortSelection::NameForPath(path));
        return;
    }
    DataIO1->Close();
}

void Window1Class::PortField_Open() { PortField->setVisible(true); }

void Window1Class::PortField_TextChange()
{
    if (!mStartup && RefusedWhileRadioInUse()) {
        PutBack(PortField, [](QLineEdit *field) { field->setText(Globals::m_PortField); });
        return;
    }
    bPortFieldChange = true;
    Globals::m_PortField = PortField->text();
}

void Window1Class::PortField_LostFocus()
{
    if (!bPortFieldChange)
        return;
    if (RefusedWhileRadioInUse())
        return;   // applied when the field is left once the action is over
    if (PortCheck->isChecked() && !mStartup) {
        const QString path = PortField->text();
        if (path.isEmpty())
            return;   // applied at a later departure
        DataIO1->Close();
        DataIO1->SerialPort = path;
        if (!OpenLink(path))
            UnableToOpen(this, PortSelection::NameForPath(path));
    } else {
        DataIO1->Close();
    }
    bPortFieldChange = false;
}

void Window1Class::RefreshPortButton_Action()
{
    if (RefusedWhileRadioInUse())
        return;
    SerialPortMenu->clear();
    const bool startup = mStartup;
    mStartup = true;
    const QList<PortSelection::Port> ports = PortSelection::AvailablePorts();
    for (const PortSelection::Port &port : ports)
        SerialPortMenu->addItem(port.name, port.path);
    SerialPortMenu->setCurrentIndex(-1);
    mStartup = startup;
}

// Only digits may be typed into the device path: the rest of the path comes
// from the form or the saved preference. Focus moves (Tab) still pass.
bool Window1Class::PortField_KeyDown(QKeyEvent *key)
{
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        return false;
    const QString text = key->text();
    return !(text.size() == 1 && QStringLiteral("1234567890").contains(text));
}

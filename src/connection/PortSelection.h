#pragma once
// The serial ports of the machine, as the Port tab lists them.
//
// A port has a name (what the menu shows and the preferences keep, e.g.
// "ttyUSB0") and a device path (what is opened, e.g. "/dev/ttyUSB0"). The
// menu's rows keep the device path, so a choice is opened by path and a port
// unplugged since the list was built is found missing, not mistaken for
// another one.
//
// The list comes from the system (QSerialPortInfo); tests put their own in
// its place (pseudo-terminals are not listed by the system).
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace PortSelection {

struct Port {
    QString name;   // e.g. "ttyUSB0"
    QString path;   // e.g. "/dev/ttyUSB0"
};

// The ports the machine has right now, in the system's order.
QList<Port> AvailablePorts();

// The port with that device path in the current list, if it is there.
std::optional<Port> FindByPath(const QString &path);

// The name of the port at a device path, listed or not: the listed name, else
// the path without a leading "/dev/" (so "/dev/pts/3" gives "pts/3").
QString NameForPath(const QString &path);

// The start-up never opens a port of this name (any case).
bool IsModem(const QString &name);

// --- for tests ---
using Catalogue = std::function<QList<Port>()>;
// Takes the ports from the catalogue instead of the system (empty = system).
void SetCatalogueForTests(Catalogue catalogue);

} // namespace PortSelection

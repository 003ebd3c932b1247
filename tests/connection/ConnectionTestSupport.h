#pragma once
// A desk for the start-up, Port tab and radio status tests: a home folder of
// its own (the preferences file and the default folders go there), a help
// folder with or without the licence text, an injected serial-port list, the
// licence agreement answered as the user would, and every box, beep and quit
// recorded instead of shown. Also the ready main window the tab tests click
// and type on.
#include "support/LoopbackPort.h"
#include "about/LicenseAgreement.h"
#include "app/EasyPrefs.h"
#include "app/Window1.h"
#include "connection/PortSelection.h"
#include "link/DataIO.h"
#include "link/Globals.h"
#include "platform/Clock.h"
#include "support/FakeRadio.h"
#include "support/TestHooks.h"
#include "support/VirtualClock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSerialPort>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

namespace ConnectionTest {

class Desk {
public:
    explicit Desk(bool withLicense = true) : m_savedHome(qgetenv("HOME")), rec(&TestHooks::install())
    {
        qputenv("HOME", home.path().toLocal8Bit());
        Globals::reset();
        EasyPrefs::reset();
        Clock::setVirtual(false);
        QDir(home.path()).mkpath(QStringLiteral("Help"));
        Globals::appHelpFolder = home.filePath(QStringLiteral("Help"));
        if (withLicense) {
            QFile license(home.filePath(QStringLiteral("Help/License.rtf")));
            if (license.open(QIODevice::WriteOnly))
                license.write("{\\rtf1 licence}");
        }
        PortSelection::SetCatalogueForTests([this] { return ports; });
        Modal::hooks().exec = [this](QDialog *dialog) {
            if (dynamic_cast<LicenseAgreementClass *>(dialog)) {
                ++agreementShown;
                mainHiddenDuringAgreement = !Window1()->isVisible();
                if (accept)
                    Window1()->m_Agree = true;   // as its "Yes" button does
            }
            return int(QDialog::Rejected);
        };
    }

    ~Desk()
    {
        delete Window1Class::instance();
        PortSelection::SetCatalogueForTests(nullptr);
        QApplication::setQuitOnLastWindowClosed(false);
        Clock::setVirtual(false);
        qputenv("HOME", m_savedHome);
        Globals::reset();
        EasyPrefs::reset();
    }

    QString prefsPath() const { return home.filePath(QStringLiteral(".ZP4UtilPrefs")); }

    // Writes the preferences file: key, value, key, value, ...
    void writePrefs(const QStringList &pairs) const
    {
        QFile file(prefsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (const QString &line : pairs)
            file.write(line.toUtf8() + '\n');
    }
    // A file with the agreement accepted in an earlier run, and more pairs.
    void writeAcceptedPrefs(QStringList pairs = {}) const
    {
        pairs.prepend(QStringLiteral("1"));
        pairs.prepend(QStringLiteral("First"));
        writePrefs(pairs);
    }

    // The keys and values of the preferences file, in file order.
    QList<QPair<QString, QString>> readPrefs() const
    {
        QList<QPair<QString, QString>> pairs;
        QFile file(prefsPath());
        if (!file.open(QIODevice::ReadOnly))
            return pairs;
        QList<QByteArray> lines = file.readAll().split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        for (qsizetype i = 0; i + 1 < lines.size(); i += 2)
            pairs.append({QString::fromUtf8(lines.at(i)), QString::fromUtf8(lines.at(i + 1))});
        return pairs;
    }
    QStringList prefKeys() const
    {
        QStringList keys;
        for (const auto &pair : readPrefs())
            keys << pair.first;
        return keys;
    }
    QString pref(const QString &key) const
    {
        for (const auto &pair : readPrefs())
            if (pair.first == key)
                return pair.second;
        return QStringLiteral("<absent>");
    }

    // Builds the main window and runs its open sequence.
    Window1Class *start()
    {
        Window1Class *w = Window1();
        w->show();
        w->Event_Open();
        return w;
    }

    QStringList boxTexts() const
    {
        QStringList texts;
        for (const QString &box : rec->boxes)
            texts << box.section(QLatin1Char('|'), 1);
        return texts;
    }

    // The activity log without its time stamps, one entry per line.
    static QStringList logLines(Window1Class *w)
    {
        QStringList lines = w->StatusField->toPlainText().split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        for (QString &line : lines)
            line = line.mid(9);   // "HH:MM:SS "
        return lines;
    }

    QTemporaryDir home;
    QList<PortSelection::Port> ports;
    bool accept = true;
    int agreementShown = 0;
    bool mainHiddenDuringAgreement = false;

private:
    QByteArray m_savedHome;

public:
    TestHooks::Recorder *rec;
};

// The list entry of a test radio's pseudo-terminal.
inline PortSelection::Port PortOf(const FakeRadio &radio)
{
    return {PortSelection::NameForPath(radio.slavePath()), radio.slavePath()};
}

// The main window as it stands after start-up, without running it: serial
// mode, nothing open, start-up over.
inline Window1Class *ReadyWindow()
{
    Window1Class *w = Window1();
    w->mStartup = false;
    w->show();
    return w;
}

inline bool IsOpen(Window1Class *w) { return w->Serial1->isOpen(); }

// Makes the window the active one (for tests that click and type on it);
// false when it does not become active.
inline bool Activate(QWidget *window)
{
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

} // namespace ConnectionTest

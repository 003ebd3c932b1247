#pragma once
// A desk for the firmware-load tests: a home folder of its own with a
// firmware folder holding one firmware file, the main window with its link
// open on the test radio (pseudo-terminal) and the radio's boot loader
// plugged in, every box and beep recorded.
#include "app/Window1.h"
#include "dialogs/ProgressWin.h"
#include "firmware/MCULoader.h"
#include "link/DataIO.h"
#include "link/Globals.h"
#include "platform/Clock.h"
#include "support/FakeBootLoader.h"
#include "support/FakeRadio.h"
#include "support/HexText.h"
#include "support/TestHooks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace FirmwareTest {

constexpr const char *kFileName = "zp4fw0108.hex";

class Rig {
public:
    Rig() : m_savedHome(qgetenv("HOME")), rec(&TestHooks::install())
    {
        qputenv("HOME", home.path().toLocal8Bit());
        Globals::reset();
        Clock::setVirtual(false);
        QDir(home.path()).mkpath(QStringLiteral("Halvex/ZP4_Firmware"));
        Globals::m_FolderPath = home.filePath(QStringLiteral("Halvex/ZP4_Firmware")) + QLatin1Char('/');
        firmware = HexText::FirmwareImage(7);
        radio = std::make_unique<FakeRadio>();
        bootLoader = std::make_unique<FakeBootLoader>(*radio);
        bootLoader->setRestartDelayMs(500);
        window = Window1();
        window->mStartup = false;
        ok = radio->startPty();
        if (ok) {
            Globals::m_Networked = false;
            window->DataIO1->SerialPort = radio->slavePath();
            ok = window->DataIO1->Open();
        }
        Globals::m_dwBaudRate = 9600;
        Globals::m_FirmwareStatus = QStringLiteral("Main");
        Globals::m_strMcuRevision = QStringLiteral("01.07");
        Globals::m_dwMcuRevision = 107;
    }

    ~Rig()
    {
        if (ProgressWinClass *progress = ProgressWinClass::openWindow())
            progress->close();
        delete Window1Class::instance();
        bootLoader.reset();
        radio.reset();
        Clock::setVirtual(false);
        qputenv("HOME", m_savedHome);
        Globals::reset();
        TestHooks::install();
    }

    QString folder() const { return Globals::m_FolderPath; }

    // Writes a firmware file into the folder (the newest one, unless named).
    void writeFile(const QByteArray &text, const QString &name = QLatin1String(kFileName)) const
    {
        QFile file(folder() + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    void writeFirmware(int recordLength = 16, bool reversed = false) const
    {
        writeFile(HexText::FromImage(firmware, 0, McuImage::Size, recordLength, true, reversed));
    }

    // The folder check as the driver runs it, and the loader alone behind an
    // open progress window.
    bool load()
    {
        window->Checklocalfiles();
        ProgressWin()->show();
        const DataIO::Exchange link(window->DataIO1);
        return MCULoader::Load();
    }

    // What the radio's flash should hold after a good load of the image.
    McuImage expectedFlash() const { return HexText::LoadedFlash(firmware); }

    QStringList boxTexts() const
    {
        QStringList texts;
        for (const QString &box : rec->boxes)
            texts << box.section(QLatin1Char('|'), 1);
        return texts;
    }

    // The activity log without its time stamps, one entry per line.
    QStringList logLines() const
    {
        QStringList lines = window->StatusField->toPlainText().split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        for (QString &line : lines)
            line = line.mid(9); // "HH:MM:SS "
        return lines;
    }
    QString log() const { return window->StatusField->toPlainText(); }

    QStringList progressLines() const
    {
        ProgressWinClass *progress = ProgressWinClass::openWindow();
        if (!progress)
            return {};
        QStringList lines = progress->ActivityLog->toPlainText().split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    // The commands the radio parsed, as text.
    QStringList commands() const
    {
        QStringList list;
        for (const QByteArray &command : radio->commands())
            list << QString::fromLatin1(command);
        return list;
    }

    QTemporaryDir home;
    McuImage firmware;
    std::unique_ptr<FakeRadio> radio;
    std::unique_ptr<FakeBootLoader> bootLoader;
    Window1Class *window = nullptr;
    bool ok = false;

private:
    QByteArray m_savedHome;

public:
    TestHooks::Recorder *rec;
};

// The box of a load that failed, and the line telling the radio waits.
inline const QString kProgrammingFailed = QStringLiteral(
    "MCU programming failed.\n\nVerify file source and revision.Turn the ZP4 off and back on, then re-try the "
    "firmware load.");
inline const QString kWaiting = QStringLiteral("The ZP4 is waiting in its boot loader for new firmware.");

// The bytes the boot loader received after its "D".
inline QByteArray blockPhaseBytes(const Rig &rig)
{
    const QByteArray raw = rig.radio->rawReceived();
    const qsizetype d = raw.indexOf("I;D");
    return d < 0 ? QByteArray() : raw.mid(d + 3);
}

} // namespace FirmwareTest

#pragma once
// What the save and restore tests share: a test radio with serial 815,
// revision 01.07 and a known EEPROM pattern, identified as a real start-up
// would; file dialogs and boxes answered by the test; the activity log read
// back without its time stamps; and (from ConfigFileLines.h) an independent
// CRC-32 and file builder.
#include "ConfigFileLines.h"

#include "app/Window1.h"
#include "dialogs/MyMsgBoxWin.h"
#include "dialogs/ProgressWin.h"
#include "link/Globals.h"
#include "link/RadioState.h"
#include "platform/Clock.h"
#include "platform/Modal.h"
#include "support/LinkFixture.h"
#include "support/TestHooks.h"
#include "support/VirtualClock.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

namespace SaveRestoreTest {

// The bytes of banks 0 to 3 as the test radio's pattern fills them.
inline QByteArray patternEeprom()
{
    QByteArray bytes(1024, '\0');
    for (int i = 0; i < 1024; ++i)
        bytes[i] = char(FakeRadio::patternByte(i / 256, i % 256));
    return bytes;
}

// Contents different from the radio's pattern in every byte, so every
// write of a restore shows.
inline QByteArray otherEeprom()
{
    QByteArray bytes = patternEeprom();
    for (char &c : bytes)
        c = char(~uchar(c));
    return bytes;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The names in a folder, sorted (hidden and temporary files included).
inline QStringList folderEntries(const QString &path)
{
    return QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A folder of the test's own for configuration files.
struct ConfigFolder {
    QTemporaryDir m_dir;
    QString folder() const { return m_dir.path(); }
    QString pathOf(const QString &name) const { return QDir(folder()).filePath(name); }
    // Removes what the previous test left in it.
    void emptyFolder() const
    {
        for (const QString &name : folderEntries(folder()))
            QFile::remove(pathOf(name));
    }
};

// The activity log, one entry per line, without the "HH:MM:SS " stamps.
inline QStringList logLines()
{
    QStringList lines;
    for (const QString &line : Window1()->StatusField->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines << line.mid(9);
    return lines;
}

// Answers the modal questions of a test and records what was asked.
struct Answers {
    QString saveAs;                   // the save dialog's answer (empty = Cancel)
    QString open;                     // the open dialog's answer (empty = Cancel)
    QMessageBox::StandardButton yesNo = QMessageBox::No; // answer to every Yes/No question
    QStringList boxes;                // texts of the boxes and questions, in order
    QStringList dialogs;              // "caption|path|filter" of each file dialog
    QStringList notices;              // texts of the program's own message box, shown modally
    QStringList progressAtNotice;     // the progress log while the notice was up
};

// Installs hooks that answer from a (which must outlive the test).
inline void install(Answers &a)
{
    TestHooks::install();
    Modal::Hooks &hooks = Modal::hooks();
    hooks.saveFile = [&a](const QString &caption, const QString &path, const QString &filter) {
        a.dialogs << caption + QLatin1Char('|') + path + QLatin1Char('|') + filter;
        return a.saveAs;
    };
    hooks.openFile = [&a](const QString &caption, const QString &dir, const QString &filter) {
        a.dialogs << caption + QLatin1Char('|') + dir + QLatin1Char('|') + filter;
        return a.open;
    };
    hooks.messageBox = [&a](const QString &, const QString &text, QMessageBox::StandardButtons buttons) {
        a.boxes << text;
        if (buttons & QMessageBox::Yes)
            return a.yesNo;
        return QMessageBox::Ok;
    };
    hooks.exec = [&a](QDialog *dialog) {
        if (auto *box = qobject_cast<MyMsgBoxWinClass *>(dialog))
            a.notices << box->MyMsgBoxText->text();
        if (ProgressWinClass *progress = ProgressWinClass::openWindow())
            a.progressAtNotice << progress->ActivityLog->toPlainText();
        return int(QDialog::Accepted);
    };
}


// The test radio as a freshly started program finds it: serial 815,
// revision 01.07, banks 0 to 3 holding the pattern, identified through the
// usual refresh (which reads the revision and the serial number). With
// lineRate it sends byte by byte at 9600 baud, as a real line does.
struct Rig {
    explicit Rig(LinkFixture::Transport transport, bool mainFirmware = true, bool lineRate = false)
        : link(transport)
    {
        link.radio.setSerial("00815");
        link.radio.setRevision("01.07");
        link.radio.fillPattern();
        link.radio.setLineRate(lineRate);
        if (!mainFirmware)
            link.radio.setMode(FakeRadio::Mode::BootLoader);
        ok = link.ok() && (RadioState::Refresh(0) == mainFirmware);
        link.radio.clearLog();
    }
    QByteArray bank(int b) const { return link.radio.eepromBank(b); }
    QByteArray banks() const { return bank(0) + bank(1) + bank(2) + bank(3); }
    LinkFixture link;
    bool ok = false;
};

// QTest data: the columns "transport" and "lineRate", a row for each
// transport with whole replies and one with replies at the line rate.
inline void addTransportAndLineRateRows()
{
    QTest::addColumn<int>("transport");
    QTest::addColumn<bool>("lineRate");
    QTest::newRow("pty") << int(LinkFixture::Pty) << false;
    QTest::newRow("tcp") << int(LinkFixture::Tcp) << false;
    QTest::newRow("pty, 9600 baud") << int(LinkFixture::Pty) << true;
    QTest::newRow("tcp, 9600 baud") << int(LinkFixture::Tcp) << true;
}

// Common per-test set-up: a clean state, the main window (built before any
// link so the test's endpoint is the live one), an empty log, a fixed clock.
inline void resetState(const QString &configFolder)
{
    Globals::reset();
    Clock::setVirtual(false);
    Clock::setFixedDateTime(QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9)));
    Window1()->StatusField->clear();
    if (ProgressWinClass *progress = ProgressWinClass::openWindow())
        progress->close();
    Globals::m_ConfigFolderPath = configFolder;
}

} // namespace SaveRestoreTest

#include "config/SaveRestoreZP4Config.h"

#include "app/App.h"
#include "app/FileTypes1.h"
#include "app/Window1.h"
#include "config/ConfigFile.h"
#include "config/ConfigTransfer.h"
#include "dialogs/MyMsgBoxWin.h"
#include "dialogs/ProgressWin.h"
#include "link/CommandExchange.h"
#include "link/DataIO.h"
#include "link/EepromWrite.h"
#include "link/Globals.h"
#include "platform/Clock.h"
#include "platform/Events.h"
#include "platform/Modal.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>

namespace SaveRestoreZP4Config {

quint8 bValue = 0;

namespace {

QString g_strOriginalXQ;
QString g_strOriginalAutoInfo;

const QString kSavingText = QStringLiteral("Saving ZP4 Configuration");
const QString kSavedText = QStringLiteral("Configuration was saved");
const QString kNotSavedText = QStringLiteral("Configuration was not saved - ");
const QString kVerifyingText = QStringLiteral("Verifying configuration file");
const QString kRestoringText = QStringLiteral("Restoring configuration");
const QString kRestoredText = QStringLiteral("Configuration was restored");
const QString kNotRestoredText = QStringLiteral("Configuration was not restored");
const QString kPowerCycleText = QStringLiteral("**TURN POWER OFF AND BACK ON**");

const QString kNoSerialNumberText = QStringLiteral("ZP4 did not report its serial number.");
const QString kClosedDuringSaveText = QStringLiteral("The ZP4 Utility was closed during the save, so the save stopped.");

// Reads of the serial number (for the name, and again for line 6) before
// the save gives up on it.
constexpr int kSerialConfirmReads = 2;

DataIO *link() { return DataIO::endpoint(); }

// Asks the radio for its serial number; true only when a number was read
// now (never on an earlier query's say-so).
bool readSerialNumber()
{
    Globals::m_SerialNumberRead = false;
    return GetSerialNumber() && Globals::m_SerialNumberRead;
}

void flushLink()
{
    if (DataIO *io = link())
        io->Flush();
}

// Why the radio cannot be read or written now (empty when it can).
QString radioNotReadyReason()
{
    if (Globals::FirmwareStatusIs("Main"))
        return {};
    if (Globals::FirmwareStatusIs("BootLoader"))
        return QStringLiteral("ZP4 is waiting in its boot loader for a firmware load.");
    return QStringLiteral("ZP4 is not responding.");
}

// A close that waits for the save or restore opens no box: the activity log
// says how it ended.
void box(const QString &text, QMessageBox::Icon icon = QMessageBox::NoIcon)
{
    if (Events::closeWaiting())
        return;
    Modal::messageBox(Window1(), QString(), text, icon);
}

// Radio replies and file paths go into the logs as plain text; anything that
// is not printable ASCII is shown as an escape so the line stays one line.
QString printable(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const uchar u = uchar(c);
        if (u >= 0x20 && u < 0x7F)
            out += QLatin1Char(c);
        else
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    }
    return out;
}

// --- the progress window ---

// Opens (or takes over) the progress window for an operation.
void prepareProgress(const QString &firstLine, const QString &title)
{
    ProgressWin()->BeginOperation();
    ProgressWin()->SetActivityLog(firstLine);
    ProgressWinClass *window = ProgressWin();
    window->ProgressBar1->setValue(0);
    Window1Class *main = Window1();
    window->move(main->x() + 50, main->y() + 150);
    window->setWindowTitle(title);
    window->show();
    window->repaint();
}

void progressLine(const QString &line) { ProgressWin()->SetActivityLog(line); }

void traceLine(const QString &line)
{
    if (Globals::m_TraceMode)
        progressLine(line);
}

void setProgressMaximum(int maximum)
{
    ProgressWinClass *window = ProgressWin();
    window->ProgressBar1->setMaximum(maximum);
    window->ProgressBar1->setValue(0);
    window->repaint();
}

void advanceProgress(int count)
{
    QProgressBar *bar = ProgressWin()->ProgressBar1;
    bar->setValue(qMin(bar->maximum(), bar->value() + count));
    bar->repaint();
}

// The end of an operation: the window closes, or in trace mode stays open
// until the user presses its "Close".
void endProgress(bool keepOpenInTrace)
{
    if (keepOpenInTrace && Globals::m_TraceMode) {
        ProgressWin()->TraceEnding();
        Events::doEvents(-1);
        return;
    }
    if (ProgressWinClass *window = ProgressWinClass::openWindow())
        window->close();
}

// One command sent and its reply awaited, with the trace lines.
QByteArray exchange(const QByteArray &command)
{
    traceLine(QStringLiteral("Send \"%1\"").arg(printable(command)));
    const qint64 start = Clock::microseconds();
    const QByteArray reply = SendCommandGetResponse(command);
    const qint64 elapsedMs = (Clock::microseconds() - start) / 1000;
    traceLine(QStringLiteral("Response \"%1\" %2 ms").arg(printable(reply)).arg(elapsedMs));
    return reply;
}

// --- save ---

// Reads the 32 chunks of banks 0 to 3 (each up to six tries) into eeprom.
// On failure the reason is set and the user has been told which chunk failed.
// A close asked for meanwhile stops the reads after the exchange in progress.
bool SaveEEPROMData(QByteArray *eeprom, QString *reason)
{
    *reason = QStringLiteral("Error saving EEPROM Data.");
    setProgressMaximum(kEepromSize);
    for (const EepromRead &read : SaveReads()) {
        const QByteArray command = FormatERCommand(quint8(read.bank), quint8(read.address), quint8(read.count));
        std::optional<QByteArray> data;
        for (int retries = 0;; ++retries) {
            if (Events::stopAsked()) {
                *reason = kClosedDuringSaveText;
                return false;
            }
            data = ERReplyData(quint8(read.bank), quint8(read.address), quint8(read.count), command, exchange(command));
            if (data || retries == kReadRetries)
                break;
            traceLine(QStringLiteral("Retry %1").arg(retries + 1));
        }
        if (!data) {
            *reason = QStringLiteral("Error reading EEPROM Data.");
            box(UnableToReadText(read.bank, read.address));
            return false;
        }
        eeprom->append(*data);
        advanceProgress(read.count);
    }
    return true;
}

// The serial number the radio gave when it was identified: the one the
// window title shows and a restore compares a file with. A save asks the
// radio again (for the name, and for line 6 after the dialog); those answers
// only confirm this number and are forgotten when the save ends.
class IdentifiedSerial {
public:
    IdentifiedSerial() : m_number(Globals::m_SerialNumber), m_read(Globals::m_SerialNumberRead) {}
    ~IdentifiedSerial()
    {
        Globals::m_SerialNumber = m_number;
        Globals::m_SerialNumberRead = m_read;
    }
    IdentifiedSerial(const IdentifiedSerial &) = delete;
    IdentifiedSerial &operator=(const IdentifiedSerial &) = delete;

    qint64 number() const { return m_number; }
    bool read() const { return m_read; }

private:
    qint64 m_number;
    bool m_read;
};

// A backup carries one serial number, the radio's as identified. The radio
// is asked again; a read that differs (or cannot be read) is asked once more,
// and when that one does not agree either, the number is in doubt and
// nothing is saved. Without a number from the identification there is
// nothing a read could agree with: two reads that agree with each other can
// still both be garbled the same way.
bool confirmSerialNumber(const IdentifiedSerial &identified, QString *reason)
{
    if (!identified.read()) {
        *reason = kNoSerialNumberText;
        return false;
    }
    for (int read = 0; read < kSerialConfirmReads; ++read) {
        if (Events::stopAsked()) {
            *reason = kClosedDuringSaveText;
            return false;
        }
        if (readSerialNumber() && Globals::m_SerialNumber == identified.number())
            return true;
    }
    *reason = Globals::m_SerialNumberRead
        ? SerialNumbersDifferText(identified.number(), Globals::m_SerialNumber)
        : kNoSerialNumberText;
    return false;
}

// Everything of a save after the dialog, with the file open aside; the file
// is put in place only when it is complete.
bool saveInto(QSaveFile &file, const IdentifiedSerial &identified, QString *reason)
{
    ConfigFileHeader header;
    header.savedAt = Clock::currentDateTime();
    header.utilityVersion = AppShortVersion();
    header.firmwareRevision = Globals::m_strMcuRevision; // the save reads no revision

    if (!confirmSerialNumber(identified, reason))
        return false;
    header.serialNumber = identified.number();

    QByteArray eeprom;
    eeprom.reserve(kEepromSize);
    if (!SaveEEPROMData(&eeprom, reason))
        return false; // the radio stays in its command mode, as after any failed read

    QString buildError;
    const QByteArray bytes = BuildConfigFile(header, eeprom, &buildError);
    bool ok = !bytes.isEmpty();
    if (!ok)
        *reason = QStringLiteral("Error saving EEPROM Data. (%1)").arg(buildError);
    if (ok && file.write(bytes) != bytes.size()) {
        ok = false;
        box(QStringLiteral("Error %1 writing EEPROM data to file.").arg(int(file.error())));
        *reason = QStringLiteral("Error saving EEPROM Data. (%1)").arg(file.errorString());
    }
    // All chunks were read: the radio leaves its command mode whatever
    // became of the file.
    LeaveHiddenCommandMode();
    if (ok && !file.commit()) {
        ok = false;
        *reason = QStringLiteral("Error saving EEPROM Data. (%1)").arg(file.errorString());
    }
    return ok;
}

// --- restore ---

// Writes the chunks in order, each as one block: its write, the read-back
// of the chunk, and again what differs (link/EepromWrite.h). A chunk counts
// as written only when its read-back shows the file's bytes; the restore
// stops after the first that does not, or that could not be read back.
// Returns what each chunk sent was read back holding, in order.
QList<ChunkReadBack> writeChunks(const QList<EepromChunk> &writes)
{
    setProgressMaximum(kEepromSize);
    EepromWrite::Options options;
    options.exchange = exchange;
    QList<ChunkReadBack> readBacks;
    for (const EepromChunk &chunk : writes) {
        const auto bank = quint8(chunk.bank);
        const auto address = quint8(chunk.address);
        const EepromWrite::Outcome outcome = EepromWrite::WriteBlock(
            {FormatEWCommand(bank, address, quint8(chunk.data.size()), chunk.data)}, {{bank, address, chunk.data}},
            options);
        readBacks.append({outcome.held.value(0), outcome.answered, outcome.refused});
        if (!outcome.written)
            break;
        advanceProgress(int(chunk.data.size()));
    }
    return readBacks;
}

// The end of a restore: the progress window closes, and the log says how it
// ended (line, or else whether it was restored).
bool finishRestore(bool ok, bool progressShown, const QString &line = QString())
{
    if (progressShown)
        endProgress(false);
    Globals::SetStatusText(!line.isEmpty() ? line : ok ? kRestoredText : kNotRestoredText);
    return ok;
}

} // namespace

QString ConfigFileFilter() { return FileTypes1::DialogFilter(FileTypes1::ZP4Config()); }

QString AllConfigFilesFilter() { return FileTypes1::AllDialogFilter(); }

void LeaveHiddenCommandMode()
{
    if (g_strOriginalAutoInfo.isEmpty())
        g_strOriginalAutoInfo = QStringLiteral("AI0;");
    if (g_strOriginalXQ.isEmpty())
        g_strOriginalXQ = QStringLiteral("XQ0;");
    if (DataIO *io = link())
        io->Write((g_strOriginalXQ + g_strOriginalAutoInfo).toLatin1());
}

bool Save()
{
    Globals::m_dwCrc32 = 0;
    flushLink();

    // The radio must be able to give its configuration before anything is
    // asked of the user or touched on disk.
    if (const QString reason = radioNotReadyReason(); !reason.isEmpty()) {
        Globals::SetStatusText(kNotSavedText + reason);
        return false;
    }
    const QDateTime now = Clock::currentDateTime();
    const IdentifiedSerial identified;
    if (QString reason; !confirmSerialNumber(identified, &reason)) {
        Globals::SetStatusText(kNotSavedText + reason);
        return false;
    }
    if (Events::closeWaiting()) {
        Globals::SetStatusText(kNotSavedText + kClosedDuringSaveText);
        return false; // no dialog opens while a close waits
    }
    const QString suggested = TimeStampedFilename(now, identified.number());

    const QString startPath = Globals::m_ConfigFolderPath.isEmpty()
        ? suggested
        : QDir(Globals::m_ConfigFolderPath).filePath(suggested);
    const QString chosen = Modal::getSaveFileName(Window1(), QStringLiteral("Save As"), startPath, ConfigFileFilter());
    if (chosen.isEmpty())
        return false;

    const QString path = QFileInfo(WithConfigExtension(chosen)).absoluteFilePath();
    Globals::m_ConfigFolderPath = QFileInfo(path).absolutePath();
    if (path != QFileInfo(chosen).absoluteFilePath() && QFileInfo::exists(path)) {
        // The dialog confirmed the name the user typed, not this one.
        const auto answer = Modal::messageBox(
            Window1(), QString(),
            QStringLiteral("A file named \"%1\" already exists.\n\nDo you want to replace it?")
                .arg(QFileInfo(path).fileName()),
            QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return false;
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        Globals::SetStatusText(kNotSavedText
                               + QStringLiteral("The file \"%1\" cannot be created: %2").arg(path, file.errorString()));
        return false;
    }

    Globals::SetStatusText(kSavingText);
    prepareProgress(kSavingText, kSavingText);

    QString reason;
    const bool saved = saveInto(file, identified, &reason);
    if (!saved)
        file.cancelWriting(); // the old file, if any, stays as it was
    Globals::SetStatusText(saved ? kSavedText : kNotSavedText + reason);
    endProgress(true);
    return saved;
}

bool Restore()
{
    flushLink();

    const QString chosen = Modal::getOpenFileName(Window1(), QStringLiteral("Select ZP4Config file"),
                                                  Globals::m_ConfigFolderPath, AllConfigFilesFilter());
    if (chosen.isEmpty())
        return false;
    const QFileInfo info(chosen);
    Globals::m_ConfigFolderPath = info.absolutePath();
    if (!IsConfigFileName(info.fileName())) {
        box(NotAConfigFileText());
        return false;
    }
    if (!radioNotReadyReason().isEmpty())
        return finishRestore(false, false);

    Globals::SetStatusText(kVerifyingText, true);
    prepareProgress(kVerifyingText, QStringLiteral("Restoring Configuration"));

    // The file is read once; what is written below is exactly what was
    // checked here.
    const ConfigFileContents contents = ReadConfigFile(info.absoluteFilePath());
    if (!contents.ok()) {
        for (const QString &message : contents.messages)
            box(message);
        return finishRestore(false, true);
    }
    if (!contents.SerialNumberMatches(Globals::m_SerialNumber)) {
        // Nothing is asked while a close waits: unanswered, the question
        // stays at its No.
        if (Events::closeWaiting())
            return finishRestore(false, true);
        const auto answer = Modal::messageBox(Window1(), QString(), SerialMismatchText() + SerialMismatchExplanation(),
                                              QMessageBox::Warning, QMessageBox::No | QMessageBox::Yes,
                                              QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return finishRestore(false, true);
    }

    Globals::SetStatusText(kRestoringText);
    progressLine(kRestoringText);
    const QList<ChunkReadBack> readBacks = writeChunks(contents.writes);
    if (WrittenChunks(contents.writes, readBacks) < contents.writes.size()) {
        // Part of the radio's memory may hold the file's bytes already: say
        // which, as read back, what the chunk it stopped at holds, and how
        // to get the radio back to a known state.
        // Shown also while a close waits: the owner must learn that the
        // radio now holds part of the file before the program ends.
        Modal::messageBox(Window1(), QString(), RestoreStoppedText(contents.writes, readBacks));
        return finishRestore(false, true,
                             RestoreStoppedOutcome(contents.writes, readBacks) + QStringLiteral(" - ")
                                 + RestoreStoppedReason(contents.writes, readBacks));
    }

    ProgressWin()->repaint();
    Window1()->update();
    Events::doEvents(1000);
    flushLink();
    // Shown also while a close waits (the program ends once it is
    // dismissed): the radio takes the restored settings only after a power
    // cycle, and the owner must be told so.
    MyMsgBoxWin()->MyMsgBoxText->setText(kPowerCycleText);
    MyMsgBoxWin()->ShowModal();
    return finishRestore(true, true);
}

} // namespace SaveRestoreZP4Config

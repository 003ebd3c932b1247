#pragma once
// The radio macro editor: the sixteen command macros of the command tester as
// sixteen rows on two pages, stored back into the main window by "Save" and
// "Send", with macros 1 to 8 (page 1) moved to and from their 128-byte slots
// in the radio's EEPROM: "Read Macros 1-8 from ZP4" fills rows 1 to 8 from
// the radio, "Send Macros 1-8 to ZP4" writes them into it.
//
// The transfers themselves are the engines of MacroBlockTransfer.h (Read and
// Send) and MacroByteTransfer.h (the byte-wise path); the window drives them
// over its rows 1 to 8 and tells the user what they found. Every command goes
// through the program's one command exchange with the radio, with the
// editor's poll plan (MacroTransfer::SendCommandGetResponse).
//
// A transfer is a radio action: it is refused with a beep while another one
// runs, and holds the main window's operation scope (and the link) until it
// has ended. It runs inside the button's handler and lets events run while it
// waits, so "Cancel" (and the close box) can stop it: the transfer finishes
// the bank or row in progress, then closes the window. The window is never
// closed under a running transfer.
//
// Quitting the program (File > Quit, Ctrl+Q, or closing the main window)
// during a transfer ends it sooner: a read stops after the exchange in
// progress, a send after the slot in progress (every block of a slot goes
// out and the slot is read back, never only some of it); nothing is reported
// from then on, and the program quits as soon as the transfer has returned.
//
// A read retries a refused chunk; a macro whose slot cannot be read keeps its
// row, and the user is told which macros those are. A send writes each slot
// through the program's one EEPROM write: its blocks, each paced by the
// radio's answer, then the slot read back, and what differs written again
// within the tries. The read-back decides: a slot that still reads back
// otherwise than sent may be incomplete in the radio, one that cannot be read
// back could not be checked; the user is told which macros are which. Rows 1
// to 8 hold printable ASCII only; a send upper-cases a to z and never writes
// past a slot.
//
// The byte-wise path (ReadTextByte, WriteTextByte: one "LDPR"/"LDPW" command a
// byte, each write read back) is not reached from any control; it is driven
// from tests.
//
// Only the main window's registered menu command "EditCommandMacros" opens
// the window (no menu item carries it). The window's own menu command
// "Untitled" is registered too, and does nothing.
#include "app/MenuCommands.h"
#include "macros/MacroByteTransfer.h"
#include "macros/MacroFields.h"
#include "macros/MacroSlots.h"

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <vector>

class QLabel;
class QPushButton;
class QTabWidget;
namespace About {
class BusyWheel;
}

class CommandMacroWin1Class : public QWidget {
    Q_OBJECT
public:
    CommandMacroWin1Class();
    ~CommandMacroWin1Class() override;

    // ---- properties ----
    qint64 m_mode = 0;
    bool m_fWriting = false;
    QStringList m_rgEditCaption = QStringList(9);
    bool m_fCancelled = false;
    QStringList m_rgEditText = QStringList(9);
    qint64 m_pCurrentState = 0;
    const qint64 m_finalstate = 999;
    QString m_strXQMode;

    // ---- controls ----
    QTabWidget *TabPanel1 = nullptr;
    std::array<QLabel *, 16> RowNumber{};   // StaticText3 .. StaticText18: "1" .. "16"
    std::array<MacroLineEdit *, 16> MacroField{};
    std::array<MacroLineEdit *, 16> MacroCommand{};
    QLabel *StaticText1 = nullptr;    // page 1: "Macro Label"
    QLabel *StaticText2 = nullptr;    // page 1: "Macro Commands"
    About::BusyWheel *ProgressWheel1 = nullptr;
    QLabel *StaticText19 = nullptr;   // page 2: "Macro Label"
    QLabel *StaticText20 = nullptr;   // page 2: "Macro Commands"
    QPushButton *LoadMacrosButton = nullptr;
    QPushButton *StoreMacrosButton = nullptr;
    QPushButton *SaveButton = nullptr;    // "Save"
    QPushButton *SaveButton1 = nullptr;   // "Cancel"

    // Shows the window without waiting and brings it to the front.
    void Show();

    // Whether a transfer (or a byte-wise drive) is running.
    bool TransferRunning() const { return m_transferRunning || m_pCurrentState != m_finalstate; }

    // ---- field handlers ----
    bool MacroField_KeyDown(MacroLineEdit *field, QKeyEvent *event);
    bool MacroField_MouseDown(MacroLineEdit *field, QMouseEvent *event);
    bool MacroCommand_MouseDown(MacroLineEdit *field, QMouseEvent *event);
    bool MacroCommand_KeyDown(MacroLineEdit *field, QKeyEvent *event);

    // ---- buttons ----
    void LoadMacrosButton_Action();
    void StoreMacrosButton_Action();
    void SaveButton_Action();    // Save
    void SaveButton1_Action();   // Cancel (Esc)

    void Event_Open();
    void Event_Close();

    // ---- menu commands, bound by item name ----
    // Registers the window's one command: Untitled_Action for "Untitled".
    // (The names drop the leading underscore of the usual "_Item_Action"
    // form: C++ reserves such names.)
    void AddMenuHandlers();
    // Does nothing; false: the command is not handled.
    bool Untitled_Action();
    // Runs the command registered under an item name; false when none is.
    bool InvokeMenuCommand(const QString &name, bool *found = nullptr) { return m_menuCommands.invoke(name, found); }

    // The main window's close waits for this editor's transfer (a quit):
    // the transfer stops sooner than Cancel stops it, reports nothing, and
    // closes the window.
    void StopForClose();

    // ---- read, send and their preparation ----
    void LoadZP4Macros();
    void StoreZP4Macros();
    bool VerifyCaptionLengths();
    bool VerifyTextLengths();
    bool VerifyCharacters();
    void FillEmptyCaptions();
    void UpcaseCaptions();
    void SaveMacros();

    // ---- the transfer ----
    void StartRequest(bool fWrite);
    void SetUIWaitCues(bool fEnable);
    void ShowWaitCursor() {}
    void RestoreCursor() {}
    bool BeginWrite(const QStringList &captions, const QStringList &texts);
    bool BeginRead(const QStringList &captions, const QStringList &texts);
    bool IsRequestActive() const { return false; }
    void SaveXQ();
    void EnterXQH();
    void ReadCaptionByte();
    void WriteCaptionByte();
    void ExitXQH();
    // One exchange with the radio, through the program's one command
    // exchange with this editor's poll plan (about half a second): the
    // reply, or empty when none came.
    QByteArray SendCommandGetResponse(const QByteArray &command);

    // ---- the byte-wise path ----
    // Each drives the rows from ByteTransfer().m_ixMemory (0 to 7, from its
    // byte m_ixChar) through macro 8; false (and nothing sent) when another
    // radio action runs.
    bool ReadTextByte();
    bool WriteTextByte();
    // The byte-wise path's engine and its state (position, commands, error).
    MacroByteTransfer &ByteTransfer() { return m_byteTransfer; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void CreateControls();
    // A control of a page, placed at its design position in window coordinates.
    void Place(QWidget *control, const QRect &designRect);
    void PlaceOnPages();
    // False, with a beep, when a radio action runs.
    bool MayStartRadioAction();
    void Report(const QString &message);
    // Tells the user which macros a read could not read, or what a send left
    // otherwise than written; nothing once the program quits.
    void ReportReadFailures(QList<int> macros);
    void ReportWriteProblems(const MacroSlots::WriteProblems &problems);

    bool m_transferRunning = false;
    bool m_closed = false;
    MacroByteTransfer m_byteTransfer;
    MenuCommands m_menuCommands;
    std::vector<std::pair<QWidget *, QRect>> m_pagePlaces;
};

// The open radio macro editor, or a new one.
CommandMacroWin1Class *CommandMacroWin1();

#pragma once
// The CW memory editor: reads the six CW message memories M1 to M6 from bank
// 3 of the radio's EEPROM when it opens, shows each in its field, and writes
// back only the characters that changed (one byte per "EW" command), plus the
// terminator of every memory shorter than 40 characters. It stays open beside
// the main window.
//
// Reading and saving are radio actions: they wait while another one runs,
// hold the link for their whole run, and let events run between exchanges so
// that Cancel can stop them. A memory that could not be read keeps its field
// disabled, the window says which ones, and it is never written.
//
// A save writes memory by memory: the writes of one memory, then what the
// save stores there (its codes and terminator) read back and what differs
// written again (EepromWrite::WriteBlock). A memory whose read-back still
// differs, or that could not be read back, stops the save, and the box says
// what the radio holds there (and why: a write refused, writes unanswered, or
// bytes not stored); the window closes as saved only when every memory read
// back as written. Closing the window while it reads stops the read after the
// exchange in progress and then closes; closing it or pressing Cancel while
// it saves lets the memory being written finish, read-back included, then
// stops, and says which memories were left unwritten. When that memory was
// the last one, the save is complete and the window closes as saved. A close
// or quit of the main window that waits for the editor's work acts as the
// window's own close.
//
// The window keeps one record of what the radio holds: the bytes read when
// it opened and read back by every save since (never what a reply seemed to
// say), so a later save compares with what the radio holds; the texts read
// are derived from them. A memory that could not be read back is not known:
// the next save writes it whole.
#include "app/Window1.h"
#include "editors/CWMemoryPlan.h"
#include "editors/CWMemoryRequests.h"
#include "platform/TextEditing.h"

#include <QDialog>
#include <QLineEdit>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class CWMemoryEditClass;
namespace About { class BusyWheel; }

// One memory field; its index tells the memory (0 = M1).
class CWmemfieldClass : public QLineEdit {
    Q_OBJECT
public:
    // An element of the window's array; the window applies its design.
    CWmemfieldClass(int index, QWidget *parent);
    // A field made on its own: it takes the design of element 0 (M1's
    // place and settings), sends its keys, context menu and text changes to
    // the window's field handlers and stands for M1.
    explicit CWmemfieldClass(CWMemoryEditClass *window);
    int Index() const { return m_index; }
    // The design settings of element i (its place among the six).
    void ApplyDesign(int element);
private:
    int m_index;
};

class CWMemoryEditClass : public QDialog {
    Q_OBJECT
public:
    CWMemoryEditClass();
    ~CWMemoryEditClass() override;

    // ---- controls, in form order ----
    QGroupBox *GroupBox1 = nullptr;
    QLabel *StaticText1 = nullptr;
    QLabel *StaticText2 = nullptr;
    QLabel *StaticText3 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    std::array<CWmemfieldClass *, 6> CWmemfield{};
    QGroupBox *GroupBox3 = nullptr;
    QLabel *StaticText9 = nullptr;
    QLabel *StaticText10 = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *SaveButton = nullptr;
    QPushButton *HelpButton = nullptr;
    QTimer *AsyncTimer = nullptr;
    About::BusyWheel *ProgressWheel1 = nullptr;
    QLabel *DisplayStatus = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QTimer *StartTimer = nullptr;
    QLabel *UnreadNote = nullptr;   // which memories could not be read

    // ---- properties ----
    QStringList m_CWmemField;            // current texts, entries 0 to 5
    CWMemoryPlan::Flags m_memoryRead{};  // which memories were read
    bool m_fReading = false;
    bool m_fWriting = false;
    bool m_fErrorStop = false;
    // The byte-wise transfer of one memory (no control starts it). It keeps
    // the bytes of its own banks: what it reads shows in the memory's field
    // as an edit, for Save to store in the memory.
    CWMemoryRequests m_requests;

    // Shows the window without waiting and brings it to the front.
    void Show();

    // ---- handlers ----
    void Event_Open();
    void Event_Close();
    void StartTimer_Action();
    void AsyncTimer_Action();
    void StartRequest();
    void readMemories();
    QString GetMemory(int memory) const;
    void SaveButton_Action();
    void saveAction();
    void CancelButton_Action();
    void cancelAction();
    bool SetUIWaitCues(bool enable);
    void HelpButton_Action();
    void DisplayStatus_Open();
    bool CWmemfield_KeyDown(CWmemfieldClass *field, QKeyEvent *key);
    bool CWmemfield_MouseDown(CWmemfieldClass *field, const QPoint &globalPos);
    void CWmemfield_TextChange(CWmemfieldClass *field);

    // Whether a read or a save is running right now.
    bool TransferRunning() const { return m_transferRunning; }
    // The bytes the radio holds in memory i, in text order, as read when the
    // window opened and read back by the saves since (all zeros: not read).
    CWMemoryPlan::MemoryBytes MemoryBytes(int memory) const;
    // What was read of memory i, the 40 bytes of its addresses in address
    // order: its bytes, its text in its field and its field opened for
    // editing.
    void StoreRead(int memory, const QByteArray &data);

    // The open editor, if any (no new one is made).
    static CWMemoryEditClass *openWindow();

    // How a save ended: every memory read back as written; stopped by
    // Cancel or a close; refused for length or firmware; or at a memory that
    // read back otherwise, or could not be read back.
    enum class SaveResult { Done, Stopped, TooLong, NotMain, Differs, NotChecked };

public slots:
    void reject() override;   // Escape: Cancel

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildForm();
    SaveResult writeMemories();
    void ReportUnread();
    CWMemoryPlan::Texts Texts(const QStringList &list) const;
    // The texts of the bytes the radio holds (empty for a memory not read).
    CWMemoryPlan::Texts TextsHeld() const;
    // The closing sentence of a box about a save that did not write
    // everything: whether the edits stay in the window.
    QString ClosingSentence(bool windowCloses) const;
    // What the last save found at the memory it stopped in.
    QString FailedMemoryText() const;
    // The box of a save that did not finish: where it stopped and what that
    // leaves in the radio.
    QString UnfinishedSaveText(SaveResult result) const;
    // What memory i holds as read (data: its 40 bytes in address order).
    void KeepHeld(int memory, const QByteArray &data);
    // What a save's read-back found in memory i: held, the bytes from
    // address (the span the save wrote) to the memory's last address. The
    // bytes behind the span come from the record, or are read when the text
    // goes on there; a memory whose bytes could not all be read is not known.
    void KeepReadBack(int memory, int address, const QByteArray &held);

    // The window's one record of what the radio holds: the 40 bytes of each
    // memory's addresses as last read, in address order (behind a memory's
    // end they may be older: nothing compares or writes them); empty: not
    // read. The memory's bytes and text derive from it.
    std::array<QByteArray, 6> m_held{};
    // The radio stays in the editor's mode from the opening "TT0;AI0;XQH;"
    // to the closing "xqh;": no other radio action meanwhile.
    std::unique_ptr<RadioHold> m_hold;
    bool m_transferRunning = false;
    bool m_closePending = false;
    bool m_closed = false;
    bool m_waitBeeped = false;
    // Where the last save stopped: the memory that did not read back as
    // written (-1: none), whether the radio answered its writes, and the
    // memories it did not reach.
    int m_failedMemory = -1;
    bool m_failedAnswered = true;
    bool m_failedRefused = false;   // the radio answered a write "?;"
    std::array<bool, 6> m_unwritten{};
    // Memories that could not be read back after a save wrote them: what
    // they hold is not known, and the next save writes them whole.
    CWMemoryPlan::Flags m_unknown{};
};

// The open CW memory editor, or a new one.
CWMemoryEditClass *CWMemoryEdit();

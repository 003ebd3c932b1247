#pragma once
// The power-on banner editor: a modal window that reads the banner (up to 16
// characters at addresses 240 to 255 of EEPROM bank 3) when it is made, lets
// the user edit it - printable ASCII only, always in capitals - and writes it
// back on Save with "EW" block writes, then reads the 16 banner bytes back
// and writes again what differs (EepromWrite::WriteBlock). A banner that
// could not be read is never written: the field and Save stay disabled. The
// window closes as saved only when the read-back shows the new banner;
// otherwise a box says what the radio holds (the banner read back, or that
// it could not be read back) and, when the replies tell it, why the save
// stopped (a write refused or not answered), and the window stays open with
// the text. The
// field has the program's own field menu.
#include "link/EepromWrite.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace About { class BusyWheel; }

class BannerWindowClass : public QDialog {
    Q_OBJECT
public:
    BannerWindowClass();
    ~BannerWindowClass() override;

    QLabel *StaticText1 = nullptr;
    QLineEdit *EditField1 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QLabel *StaticText2 = nullptr;
    About::BusyWheel *ProgressWheel1 = nullptr;
    QPushButton *PushButton1 = nullptr;   // "Cancel"
    QPushButton *SaveButton = nullptr;

    QString strOriginalText;   // the banner the radio holds, as last read
    QByteArray strCommand;     // the read command sent
    QByteArray strResponse;    // its reply
    bool m_bannerRead = false; // the banner was read from the radio

    // Shows the window modally; returns when it has closed (it is gone then).
    void ShowModal();

    void Event_Open();
    void Event_Close();
    bool Event_KeyDown(QKeyEvent *key);
    bool EditField1_KeyDown(QKeyEvent *key);
    void EditField1_TextChange();
    void PushButton1_Action();
    void SaveButton_Action();
    void ReadPowerOnBanner(QString &text);
    // Writes text as the banner and reads it back: false when it refused to
    // send anything; *outcome (when given) gets what the read-back found.
    bool WritePowerOnBanner(const QString &text, EepromWrite::Outcome *outcome = nullptr);
    // One "LDPW" write, sent and transmitted; no reply is read
    // (PromByteWrite::Send).
    static bool writebanner(qint64 bank, qint64 address, qint64 value);

    bool TransferRunning() const { return m_transferRunning; }
    // The open editor, if any (no new one is made).
    static BannerWindowClass *openWindow();

public slots:
    void reject() override;   // Escape: Cancel

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setTransferRunning(bool running);
    // The box of a save the read-back did not show stored.
    QString UnsavedText(const EepromWrite::Outcome &outcome) const;
    // A read or a save of the banner is running.
    bool m_transferRunning = false;
    // The 16 banner bytes the radio holds, as last read (empty: not read).
    QByteArray m_held;
    bool m_closePending = false;
    bool m_settingText = false;
};

// The open banner editor, or a new one (which reads the banner first).
BannerWindowClass *BannerWindow();

#pragma once
// The first-run licence agreement: shows "License.rtf" from the help folder
// and asks Yes or No. Yes sets Window1()->m_Agree; either button closes the
// window a quarter second later. When the licence cannot be loaded the
// window says so and ends the program.
#include <QDialog>

#include "about/EdgeLayout.h"

class QLabel;
class QPushButton;
class QTextEdit;
class QTimer;

namespace About {
class BusyWheel;
}

class LicenseAgreementClass : public QDialog {
    Q_OBJECT
public:
    explicit LicenseAgreementClass(QWidget *parent = nullptr);

    // Runs the window modally (through Modal::exec); returns when it has closed.
    void ShowModal();

    // Handlers
    void PushButton1_Action();   // Yes
    void PushButton2_Action();   // No
    void Timer1_Action();
    void Event_Open();

    // The licence text could not be loaded: the timer ends the program.
    bool kill = false;
    // ... because it is too large to show (rather than missing).
    bool m_tooLarge = false;
    // While set, the open handling does nothing.
    bool m_closing = false;

    // Controls
    QLabel *StaticText1 = nullptr;
    QLabel *StaticText2 = nullptr;
    QTextEdit *TextArea1 = nullptr;
    About::BusyWheel *ProgressWheel1 = nullptr;
    QPushButton *PushButton1 = nullptr;   // "Yes"
    QPushButton *PushButton2 = nullptr;   // "No"
    QTimer *Timer1 = nullptr;

    const About::EdgeLayout &edgeLayout() const { return m_layout; }

    // The exit code when the licence cannot be loaded.
    static constexpr int kMissingLicenceExitCode = 1;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    About::EdgeLayout m_layout;
};

// The open agreement window, or a new one (shown, its open handling run).
LicenseAgreementClass *LicenseAgreement();

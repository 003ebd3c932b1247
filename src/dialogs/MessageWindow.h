#pragma once
// The new-firmware notice: "New firmware is available for your ZP4." with
// "View Release Notes" (opens the firmware's release notes and stays open)
// and "Close". Globals::m_MessageWindowResponse is "" while the notice is
// open and "Ok" after "Close"; the close box leaves it "". Return and Esc do
// nothing.
//
//   MessageWindow()->ShowModal();
#include <QDialog>

class QLabel;
class QPushButton;

class MessageWindowClass : public QDialog {
    Q_OBJECT
public:
    explicit MessageWindowClass(QWidget *parent = nullptr);
    ~MessageWindowClass() override;

    QLabel *StaticText1 = nullptr;
    QPushButton *PushButton1 = nullptr; // "View Release Notes"
    QPushButton *PushButton2 = nullptr; // "Close"

    // Shows the notice modally; returns when it has closed (it is gone then).
    void ShowModal();

public slots:
    void PushButton1_Action();
    void PushButton2_Action();
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Event_Open();

    // Work was running when the notice opened (a download's radio check): it
    // waits on the notice until the notice closes.
    bool m_workWaits = false;
};

// The open notice, or a new one.
MessageWindowClass *MessageWindow();

#pragma once
// The program's own message box: the dialog icon, a bold message and "OK".
// It gives no answer. Shown without waiting (Show) it leaves the caller
// running; shown modally (ShowModal) it holds the caller until it has closed.
// There is at most one box: a second message replaces the first.
//
//   MyMsgBoxWin()->MyMsgBoxText->setText(text);
//   MyMsgBoxWin()->Show();
//
// "OK", Esc and the close box close it; Return does not press "OK".
#include <QDialog>

class QLabel;
class QPushButton;

class MyMsgBoxWinClass : public QDialog {
    Q_OBJECT
public:
    explicit MyMsgBoxWinClass(QWidget *parent = nullptr);
    ~MyMsgBoxWinClass() override;

    QLabel *Canvas1 = nullptr;
    QLabel *MyMsgBoxText = nullptr;   // plain text, bold, wraps
    QPushButton *PushButton1 = nullptr; // "OK"

    // Shows the box without waiting and brings it to the front.
    void Show();
    // Shows the box modally; returns when it has closed (it is gone then).
    void ShowModal();

public slots:
    void PushButton1_Action();
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Event_Open();
};

// The open message box, or a new one.
MyMsgBoxWinClass *MyMsgBoxWin();

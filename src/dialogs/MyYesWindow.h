#pragma once
// The Yes/Cancel question window: the dialog icon, a bold question
// (LabelText), a second text (LabelText2) and "Yes" / "Cancel". The answer is
// Window1()->m_MyYesWindowResponse: true only after "Yes"; "Cancel", Esc and
// the close box leave it false. Every new window starts with it false.
//
//   MyYesWindow()->LabelText->setText(question);
//   MyYesWindow()->LabelText2->setText(detail);
//   MyYesWindow()->ShowModal();
//   if (Window1()->m_MyYesWindowResponse) ...
//
// The window keeps the shared menu bar while it is open.
#include <QDialog>

class QGroupBox;
class QLabel;
class QMenuBar;
class QPushButton;

class MyYesWindowClass : public QDialog {
    Q_OBJECT
public:
    explicit MyYesWindowClass(QWidget *parent = nullptr);
    ~MyYesWindowClass() override;

    QMenuBar *MenuBar1 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QLabel *LabelText2 = nullptr;   // plain text
    QLabel *LabelText = nullptr;    // plain text, bold, 14 points
    QLabel *Canvas1 = nullptr;
    QPushButton *YesButton = nullptr;
    QPushButton *CancelButton = nullptr;

    // Shows the window modally; returns when it has closed (it is gone then).
    void ShowModal();

public slots:
    void YesButton_Action();
    void CancelButton_Action();
    void done(int result) override;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Event_Open();
    void Event_Activate();
};

// The open question window, or a new one.
MyYesWindowClass *MyYesWindow();

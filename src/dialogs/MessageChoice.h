#pragma once
// The unsaved-changes question: "You have unsaved changes. Do you really want
// to leave?" with "Cancel" and "Yes". The answer is Window1()->m_ChoicePressed:
// 0 for "Yes", 1 for "Cancel". The close box answers Cancel, so a closed
// window never discards the user's edits. Return and Esc answer nothing.
//
//   MessageChoice()->ShowModal();
//   if (Window1()->m_ChoicePressed == 1) { Window1()->m_ChoicePressed = 0; stay; }
#include <QDialog>

class QLabel;
class QPushButton;

class MessageChoiceClass : public QDialog {
    Q_OBJECT
public:
    explicit MessageChoiceClass(QWidget *parent = nullptr);
    ~MessageChoiceClass() override;

    QLabel *Canvas1 = nullptr;
    QPushButton *YesButton = nullptr;
    QLabel *MessageText = nullptr;
    QPushButton *CancelButton = nullptr;

    // Shows the window modally; returns when it has closed (it is gone then).
    void ShowModal();

public slots:
    void YesButton_Action();
    void CancelButton_Action();
    void reject() override; // the close box: answers Cancel
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};

// The open question window, or a new one.
MessageChoiceClass *MessageChoice();

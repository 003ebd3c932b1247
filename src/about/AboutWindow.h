#pragma once
// The About box: the program's icon, name, revision, copyright and credits,
// a button that shows the licence agreement in the document viewer, and OK.
// OK, Return, the close box or a click on the window closes it.
#include <QWidget>

class QGroupBox;
class QLabel;
class QPushButton;

class AboutWindowClass : public QWidget {
    Q_OBJECT
public:
    explicit AboutWindowClass(QWidget *parent = nullptr);

    // Shows the box without blocking and brings it to the front.
    void Show();

    // Handlers
    void StaticText2_Open(QLabel *label);
    void StaticText5_Open(QLabel *label);
    void PushButton1_Action();
    void PushButton2_Action();
    void Event_MouseUp(int x, int y);
    bool Event_MouseDown(int x, int y);
    void Event_Open();

    // Controls
    QGroupBox *GroupBox1 = nullptr;
    QLabel *StaticText2 = nullptr;   // revision
    QLabel *StaticText3 = nullptr;   // copyright, second line
    QLabel *StaticText4 = nullptr;   // copyright, first line
    QLabel *Canvas1 = nullptr;       // the icon
    QLabel *StaticText1 = nullptr;   // product name
    QLabel *StaticText5 = nullptr;   // credits
    QLabel *StaticText6 = nullptr;   // credits
    QPushButton *PushButton1 = nullptr;   // "View License Agreement"
    QPushButton *PushButton2 = nullptr;   // "OK"

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_pressTaken = false;
};

// The open About box, or a new one (which is then shown).
AboutWindowClass *AboutWindow();

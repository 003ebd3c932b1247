// placeholder until the real window lands
#pragma once
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

class MyMsgBoxWinClass : public QWidget {
public:
    MyMsgBoxWinClass() : QWidget(nullptr, Qt::Dialog)
    {
        // Deleted on close; the static QPointer in MyMsgBoxWin() then reads null.
        setAttribute(Qt::WA_DeleteOnClose);
        MyMsgBoxText = new QLabel(this);
        MyMsgBoxText->setTextFormat(Qt::PlainText);
        (new QVBoxLayout(this))->addWidget(MyMsgBoxText);
    }
    QLabel *MyMsgBoxText = nullptr;
    void Show()
    {
        show();
        raise();
    }
    bool closing = false;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        closing = true;
        QWidget::closeEvent(event);
    }
};

// The message box that is open, or a new one.
inline MyMsgBoxWinClass *MyMsgBoxWin()
{
    static QPointer<MyMsgBoxWinClass> box;
    // A box whose close has begun is not handed out again. A new one is built, so the caller's
    // text never lands on a box being torn down.
    if (!box || box->closing)
        box = new MyMsgBoxWinClass();
    return box;
}

#pragma once
// An indeterminate progress indicator: a ring of dots that turns while shown.
#include <QTimer>
#include <QWidget>

namespace About {

class BusyWheel : public QWidget {
    Q_OBJECT
public:
    explicit BusyWheel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_timer;
    int m_step = 0;
};

} // namespace About

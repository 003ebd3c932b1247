/*
 * Draws a ring of twelve dots whose shading moves on one place every 80 ms while the widget is
 * shown. The timer only advances m_step and asks for a repaint, and each paint works out every
 * dot's opacity from how far it lies behind the step. The widget takes no mouse input or focus, so
 * it can lie over another control without getting in its way.
 */
#include "about/BusyWheel.h"

#include <QPainter>
#include <QtMath>

namespace About {

namespace {
constexpr int kDots = 12;
}

BusyWheel::BusyWheel(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kDots;
        update();
    });
}

void BusyWheel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QPointF centre = QRectF(rect()).center();
    const qreal radius = std::min(width(), height()) / 2.0;
    const qreal dot = radius / 5.0;
    for (int k = 0; k < kDots; ++k) {
        const qreal angle = 2 * M_PI * k / kDots;
        // Example: with m_step 3, dot 3 has age 0 and is fully opaque, dot 2 has age 1, and dot 4
        // has age 11, the faintest at alpha 1 − 0.8·11/12 ≈ 0.27. Adding kDots keeps the value
        // non-negative before the modulo.
        const int age = (m_step - k + kDots) % kDots;
        QColor c(Qt::darkGray);
        c.setAlphaF(1.0 - 0.8 * age / kDots);
        p.setBrush(c);
        const QPointF at = centre + QPointF(std::cos(angle), std::sin(angle)) * (radius - dot);
        p.drawEllipse(at, dot, dot);
    }
}

void BusyWheel::showEvent(QShowEvent *event)
{
    m_timer.start();
    QWidget::showEvent(event);
}

void BusyWheel::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

} // namespace About

#pragma once
// Places the controls of a window drawn at a fixed design size: each control
// keeps its distance to the window edges it is tied to, so it moves or
// stretches when the window is resized.
#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <algorithm>

namespace About {

class EdgeLayout {
public:
    explicit EdgeLayout(QSize designSize) : m_design(designSize) {}

    void add(QWidget *widget, QRect designRect, Qt::Edges edges)
    {
        m_items.append({widget, designRect, edges});
        widget->setGeometry(designRect);
    }

    // A control's height changes after it was placed (e.g. buttons grow).
    void setHeight(QWidget *widget, int height)
    {
        for (Item &item : m_items)
            if (item.widget == widget)
                item.rect.setHeight(height);
    }

    void apply(QSize size) const
    {
        const int dx = size.width() - m_design.width();
        const int dy = size.height() - m_design.height();
        for (const Item &item : m_items) {
            if (!item.widget)
                continue;
            QRect r = item.rect;
            place(item.edges & Qt::LeftEdge, item.edges & Qt::RightEdge, dx, r, true);
            place(item.edges & Qt::TopEdge, item.edges & Qt::BottomEdge, dy, r, false);
            item.widget->setGeometry(r);
        }
    }

    // Where a control sits at a given window size (for tests).
    QRect geometryFor(QWidget *widget, QSize size) const
    {
        for (const Item &item : m_items)
            if (item.widget == widget) {
                QRect r = item.rect;
                place(item.edges & Qt::LeftEdge, item.edges & Qt::RightEdge, size.width() - m_design.width(), r, true);
                place(item.edges & Qt::TopEdge, item.edges & Qt::BottomEdge, size.height() - m_design.height(), r, false);
                return r;
            }
        return QRect();
    }

private:
    struct Item {
        QPointer<QWidget> widget;
        QRect rect;
        Qt::Edges edges;
    };

    static void place(bool nearEdge, bool farEdge, int delta, QRect &r, bool horizontal)
    {
        int pos = horizontal ? r.x() : r.y();
        int len = horizontal ? r.width() : r.height();
        if (nearEdge && farEdge)
            len = std::max(0, len + delta);
        else if (farEdge)
            pos += delta;
        if (horizontal) {
            r.moveLeft(pos);
            r.setWidth(len);
        } else {
            r.moveTop(pos);
            r.setHeight(len);
        }
    }

    QSize m_design;
    QList<Item> m_items;
};

} // namespace About

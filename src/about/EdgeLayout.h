#pragma once
// Places the controls of a window drawn at a fixed design size: each control
// keeps its distance to the window edges it is tied to, so it moves or
// stretches when the window is resized.
#include "app/Locks.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>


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
            item.widget->setGeometry(Locks::Locked(item.rect, item.edges, dx, dy));
        }
    }

    // Where a control sits at a given window size (for tests).
    QRect geometryFor(QWidget *widget, QSize size) const
    {
        for (const Item &item : m_items)
            if (item.widget == widget) {
                return Locks::Locked(item.rect, item.edges, size.width() - m_design.width(),
                                     size.height() - m_design.height());
            }
        return QRect();
    }

private:
    struct Item {
        QPointer<QWidget> widget;
        QRect rect;
        Qt::Edges edges;
    };

    QSize m_design;
    QList<Item> m_items;
};

} // namespace About

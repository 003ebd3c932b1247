/*
 * Collects every control below the root that has a "locks" property and records its design
 * rectangle in root coordinates. Apply recomputes each control's rectangle from the size
 * difference between the root and the design, then converts it into the parent's coordinates. The
 * event filter, installed on the root and on each tab widget's page stack, calls Apply on resize
 * and show. Items are stored parents first, so a parent's window rectangle is already current when
 * its children are placed in the same pass.
 */
#include "app/Locks.h"

#include <QEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace {
const char *const kLocksProperty = "locks";

// The tab widget whose page this widget is, or null.
QTabWidget *TabWidgetOfPage(QWidget *page)
{
    QWidget *stack = page ? page->parentWidget() : nullptr;
    // A tab page is recognised only when its parent is a QStackedWidget whose own parent is a
    // QTabWidget.
    if (!qobject_cast<QStackedWidget *>(stack))
        return nullptr;
    return qobject_cast<QTabWidget *>(stack->parentWidget());
}
} // namespace

// The root owns this object, so it is destroyed together with the root.
Locks::Locks(QWidget *root, QSize designSize) : QObject(root), m_root(root), m_designSize(designSize)
{
    Collect(root);
    root->installEventFilter(this);
}

void Locks::Collect(QWidget *parent)
{
    const auto children = parent->children();
    for (QObject *child : children) {
        auto *widget = qobject_cast<QWidget *>(child);
        // A child that is a separate window is skipped, and so are all the widgets inside it.
        if (!widget || widget->isWindow())
            continue;
        const QVariant edges = widget->property(kLocksProperty);
        if (edges.isValid()) {
            Item item;
            item.widget = widget;
            item.design = widget->geometry();
            // Upper case lets "lr" count as "LR".
            item.edges = edges.toString().toUpper();
            item.window = item.design;
            item.applied = item.design;
            // The item's index is its position in the list, recorded just before the item is
            // appended.
            m_index.insert(widget, int(m_items.size()));
            m_items.append(item);
            if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
                // The pages sit in a stack that the tab widget lays out; follow it.
                if (QWidget *page = tabs->widget(0))
                    if (QWidget *stack = page->parentWidget())
                        stack->installEventFilter(this);
            }
        }
        // Descends into every child, with or without the property, after the parent has been
        // appended; this keeps parents before children.
        Collect(widget);
    }
}

// Example: design (10, 20, 100×30) with dw 50. "LR" gives width 150, "R" alone moves x to 60, and
// "L" or no edges leaves it unchanged. With "TB" and dh -40, the height of 30 would become -10 and
// is clamped to 0.
QRect Locks::Locked(const QRect &design, Qt::Edges edges, int dw, int dh)
{
    QRect r = design;
    const bool left = edges & Qt::LeftEdge;
    const bool right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge;
    const bool bottom = edges & Qt::BottomEdge;
    if (left && right)
        r.setWidth(std::max(0, design.width() + dw));
    else if (right)
        r.moveLeft(design.left() + dw);
    if (top && bottom)
        r.setHeight(std::max(0, design.height() + dh));
    else if (bottom)
        r.moveTop(design.top() + dh);
    return r;
}

QRect Locks::Locked(const QRect &design, const QString &edges, int dw, int dh)
{
    Qt::Edges flags;
    if (edges.contains(QLatin1Char('L')))
        flags |= Qt::LeftEdge;
    if (edges.contains(QLatin1Char('R')))
        flags |= Qt::RightEdge;
    if (edges.contains(QLatin1Char('T')))
        flags |= Qt::TopEdge;
    if (edges.contains(QLatin1Char('B')))
        flags |= Qt::BottomEdge;
    return Locked(design, flags, dw, dh);
}

QPoint Locks::OriginInRoot(QWidget *parent) const
{
    // Null and the root itself both give the origin (0, 0).
    if (!parent || parent == m_root)
        return {};
    const auto it = m_index.constFind(parent);
    if (it != m_index.constEnd())
        return m_items.at(*it).window.topLeft();
    if (QTabWidget *tabs = TabWidgetOfPage(parent)) {
        // Every page starts where the tab widget's page stack starts.
        QWidget *stack = parent->parentWidget();
        // The tab widget's origin plus the stack's offset inside it, whatever height the style
        // gives the tab bar.
        return OriginInRoot(tabs) + stack->geometry().topLeft();
    }
    // A parent that is not managed is placed from its current position on screen.
    return parent->mapTo(m_root, QPoint(0, 0));
}

void Locks::Apply()
{
    // Setting a geometry below can resize a watched stack and call Apply again; the nested call
    // only asks for another round.
    if (m_applying) {
        m_again = true;
        return;
    }
    m_applying = true;
    int rounds = 0;
    do {
        m_again = false;
        const int dw = m_root->width() - m_designSize.width();
        const int dh = m_root->height() - m_designSize.height();
        for (Item &item : m_items) {
            QWidget *w = item.widget;
            if (!w)
                continue;
            const QRect now = w->geometry();
            // Example: applied y is 100 and a handler moved the control to 105, so the design
            // rectangle moves down 5 and keeps that change at later sizes.
            if (now != item.applied) {
                // Moved or resized by code since the last layout: keep the change.
                item.design.translate(now.topLeft() - item.applied.topLeft());
                item.design.setSize(item.design.size() + (now.size() - item.applied.size()));
            }
            item.window = Locked(item.design, item.edges, dw, dh);
            QRect local = item.window.translated(-OriginInRoot(w->parentWidget()));
            if (w->geometry() != local)
                w->setGeometry(local);
            // What the widget actually took, which its size limits can make differ from the
            // rectangle requested; any later difference is then taken as a change made by code.
            item.applied = w->geometry();
        }
    } while (m_again && ++rounds < 3);
    m_applying = false;
}

QRect Locks::DesignRect(QWidget *control) const
{
    // A control that is not managed gives an empty rectangle.
    const auto it = m_index.constFind(control);
    return it == m_index.constEnd() ? QRect() : m_items.at(*it).design;
}

QRect Locks::WindowRect(QWidget *control) const
{
    const auto it = m_index.constFind(control);
    return it == m_index.constEnd() ? QRect() : m_items.at(*it).window;
}

QString Locks::LockEdges(QWidget *control) const
{
    const auto it = m_index.constFind(control);
    return it == m_index.constEnd() ? QString() : m_items.at(*it).edges;
}

bool Locks::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
        // Controls are placed relative to the root, so moving the root needs no new layout; a move
        // of a page stack, such as a new tab bar height, still triggers one.
        if (watched == m_root && event->type() == QEvent::Move)
            break;
        Apply();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

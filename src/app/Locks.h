#pragma once
// Keeps the controls of a form where their locked edges say while the window
// is resized, and places them from window coordinates.
//
// Every control of the main window's form is designed in the coordinates of
// the window's content area (also when it sits on a tab page or in a group
// box), and carries the dynamic property "locks": the edges that keep their
// distance to the same edge of the window ("L", "T", "R", "B" in any order;
// empty = none, the control keeps its place and size). The form file holds
// those window coordinates as they are; this helper maps each rectangle into
// its parent's own coordinates, whatever the style makes of the tab bar.
//
// Code may still move or resize a control (a handler moving a field 5 pixels
// down, the start-up setting every push button to 25 pixels): the next layout
// takes such a change over into the control's design rectangle.
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

class QWidget;

class Locks : public QObject {
    Q_OBJECT
public:
    // root: the widget whose coordinates the form uses (the window's content
    // area); designSize: the root's size in the design.
    Locks(QWidget *root, QSize designSize);

    // Places every control for the root's current size.
    void Apply();

    // The control's rectangle in window coordinates for the design size (with
    // the changes made by code taken over), and for the current size.
    QRect DesignRect(QWidget *control) const;
    QRect WindowRect(QWidget *control) const;
    QString LockEdges(QWidget *control) const;
    bool Manages(QWidget *control) const { return m_index.contains(control); }

    // Where a rectangle locked on the given edges goes when the window is
    // larger than the design by (dw, dh).
    // A size never goes below 0.
    static QRect Locked(const QRect &design, Qt::Edges edges, int dw, int dh);
    static QRect Locked(const QRect &design, const QString &edges, int dw, int dh);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Item {
        QPointer<QWidget> widget;
        QRect design;        // window coordinates, design size
        QString edges;
        QRect window;        // window coordinates, current size
        QRect applied;       // what was last set, parent coordinates
    };
    void Collect(QWidget *parent);
    QPoint OriginInRoot(QWidget *parent) const;

    QWidget *m_root;
    QSize m_designSize;
    QList<Item> m_items;               // parents before their children
    QHash<const QWidget *, int> m_index;
    bool m_applying = false;
    bool m_again = false;
};

#pragma once
// Whether a fixed-size label shows all of its text: the text laid out with
// the label's own font, alignment and wrapping must fit the label's
// rectangle, and the rectangle must lie inside its parent. Measured with the
// font's metrics, so it holds for whatever size the font has on the screen
// the test runs on.
#include <QFontMetrics>
#include <QLabel>
#include <QString>
#include <QWidget>

namespace LabelFit {

// Empty when the label shows its whole text; otherwise what is cut off.
inline QString problem(const QLabel *label)
{
    const QString name = label->objectName().isEmpty() ? QStringLiteral("label") : label->objectName();
    const QString text = label->text();
    const int margin = label->margin();
    const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    const QFontMetrics metrics(label->font());
    const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
    const QRect need = metrics.boundingRect(room, flags, text);
    if (need.width() > room.width() || need.height() > room.height())
        return QStringLiteral("%1 \"%2\" needs %3 x %4 pixels, has %5 x %6")
            .arg(name, text)
            .arg(need.width())
            .arg(need.height())
            .arg(room.width())
            .arg(room.height());
    if (const QWidget *parent = label->parentWidget(); parent && !parent->rect().contains(label->geometry()))
        return QStringLiteral("%1 \"%2\" reaches outside its container").arg(name, text);
    return QString();
}

// The problems of every label with text under root (a window or a part of it).
inline QStringList problems(const QWidget *root)
{
    QStringList found;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (label->text().isEmpty() || label->isHidden())
            continue;
        const QString p = problem(label);
        if (!p.isEmpty())
            found << p;
    }
    return found;
}

} // namespace LabelFit

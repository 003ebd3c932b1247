#pragma once
// Small helpers shared by the macro editor tests: numbered macro lists, the
// editors open on the screen, and the texts of the boxes shown.
#include "support/TestHooks.h"

#include <QApplication>
#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

namespace MacroTest {

// Sixteen texts: pattern with %1 replaced by 1 to 16.
inline QStringList Numbered(const QString &pattern)
{
    QStringList list;
    for (int n = 1; n <= 16; ++n)
        list << pattern.arg(n);
    return list;
}

// The visible top-level windows of type Editor.
template <class Editor>
QList<Editor *> OpenEditors()
{
    QList<Editor *> list;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *editor = dynamic_cast<Editor *>(window); editor && editor->isVisible())
            list << editor;
    return list;
}

// The texts (without their titles) of the boxes recorded.
inline QStringList BoxTexts(const TestHooks::Recorder &rec)
{
    QStringList texts;
    for (const QString &box : rec.boxes)
        texts << box.section(QLatin1Char('|'), 1);
    return texts;
}

} // namespace MacroTest

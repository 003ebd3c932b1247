#pragma once
// Pictures of the editors' windows for a person to look at. They are written
// only when asked: ZP4_TEST_PICTURES names the folder that receives them.
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace EditorTest {

inline void savePicture(QWidget *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZP4_TEST_PICTURES");
    if (folder.isEmpty() || !window)
        return;
    QDir().mkpath(folder);
    window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace EditorTest

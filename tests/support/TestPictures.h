#pragma once
// Pictures of windows for a person to look at. They are written only when
// asked: the environment variable ZP4_TEST_PICTURES names the folder that
// receives them (created when missing). Tests never write them elsewhere.
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace TestPictures {

// Keeps a picture of window as <name>.png. True when none was asked for or
// it was written.
inline bool keep(QWidget *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZP4_TEST_PICTURES");
    if (folder.isEmpty() || !window)
        return true;
    QDir().mkpath(folder);
    return window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace TestPictures

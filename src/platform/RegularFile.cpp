#include "platform/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace RegularFile {

namespace {

bool fail(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    return false;
}

QString errnoText(int error)
{
    if (error == ENOENT)
        return QStringLiteral("it does not exist");
    if (error == EACCES || error == EPERM)
        return QStringLiteral("permission denied");
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

bool openForReading(QFile &file, QString *reason)
{
    const QByteArray path = QFile::encodeName(file.fileName());
    if (path.isEmpty())
        return fail(reason, QStringLiteral("no file was named"));

    // Looked at before opening: opening a device can have effects of its own
    // (a serial port's modem lines).
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return fail(reason, errnoText(errno));
    if (!S_ISREG(info.st_mode))
        return fail(reason, QStringLiteral("it is not a regular file"));

    // Opened by name (so the file keeps it), and looked at once more: the
    // name may have been given to something else in between.
    if (!file.open(QIODevice::ReadOnly))
        return fail(reason, file.errorString());
    if (::fstat(file.handle(), &info) != 0 || !S_ISREG(info.st_mode)) {
        file.close();
        return fail(reason, QStringLiteral("it is not a regular file"));
    }
    return true;
}

} // namespace RegularFile

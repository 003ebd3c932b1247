#include "platform/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

    // Opened without blocking, and looked at again: the name may have been
    // replaced by a FIFO in between.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return fail(reason, errnoText(errno));
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(reason, QStringLiteral("it is not a regular file"));
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const QString text = file.errorString();
        ::close(fd);
        return fail(reason, text);
    }
    return true;
}

} // namespace RegularFile

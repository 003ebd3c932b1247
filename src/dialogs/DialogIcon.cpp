/*
 * Loads the dialog icon and its mask lazily into one static cache and returns the same pixmaps
 * until setPictureFolder resets the cache. icon48 reads the icon and then applies icon48mask
 * through applyMask. Every file read is recorded for tests.
 */
#include "dialogs/DialogIcon.h"

#include <QDir>
#include <QImageReader>

// The resource file is part of a static library: register it explicitly.
static void initDialogResources() { Q_INIT_RESOURCE(dialogs); }

namespace {

const QString kDefaultFolder = QStringLiteral(":/pictures");

// The loaded flags are separate from the pixmaps, so a read that failed and left a null pixmap is
// not tried again.
struct Cache {
    QString folder = kDefaultFolder;
    bool iconLoaded = false;
    bool maskLoaded = false;
    QPixmap icon;
    QPixmap mask;
    QStringList reads;
};

Cache &cache()
{
    static Cache c;
    return c;
}

QImage readPicture(const QString &name)
{
    // The static initializer registers the resources once, on the first read.
    static const bool registered = (initDialogResources(), true);
    Q_UNUSED(registered);
    cache().reads << name;
    QImageReader reader(QDir(cache().folder).filePath(name));
    return reader.read(); // null when missing or unreadable
}

} // namespace

QPixmap icon48mask()
{
    Cache &c = cache();
    if (!c.maskLoaded) {
        c.maskLoaded = true;
        // The flag is set before the read, so a missing mask is remembered as null.
        c.mask = QPixmap::fromImage(readPicture(QStringLiteral("icon-481.png")));
    }
    return c.mask;
}

QPixmap icon48()
{
    Cache &c = cache();
    if (!c.iconLoaded) {
        c.iconLoaded = true;
        const QImage picture = readPicture(QStringLiteral("icon-48.png"));
        // The mask is read only when the icon itself could be read.
        if (!picture.isNull())
            c.icon = QPixmap::fromImage(DialogIcon::applyMask(picture, icon48mask().toImage()));
    }
    return c.icon;
}

namespace DialogIcon {

QImage applyMask(const QImage &icon, const QImage &mask)
{
    if (icon.isNull())
        return QImage();
    QImage out = icon.convertToFormat(QImage::Format_ARGB32);
    if (mask.isNull())
        return out;
    // Only the overlap is masked; icon pixels beyond the mask keep their own alpha.
    const int w = qMin(out.width(), mask.width());
    const int h = qMin(out.height(), mask.height());
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = line[x];
            // Example: alpha 255 over grey 128 gives 128; grey 0 gives 0, grey 255 keeps 255.
            const int alpha = qAlpha(p) * qGray(mask.pixel(x, y)) / 255;
            line[x] = qRgba(qRed(p), qGreen(p), qBlue(p), alpha);
        }
    }
    return out;
}

void setPictureFolder(const QString &folder)
{
    Cache &c = cache();
    // An empty folder restores the default folder.
    c.folder = folder.isEmpty() ? kDefaultFolder : folder;
    c.iconLoaded = c.maskLoaded = false;
    c.icon = QPixmap();
    c.mask = QPixmap();
}

QString pictureFolder() { return cache().folder; }

QStringList &fileReads() { return cache().reads; }

} // namespace DialogIcon

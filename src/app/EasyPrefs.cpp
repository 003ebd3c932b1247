/*
 * Holds the preferences as two parallel lists, keys in prefNames and values in prefItems, with one
 * index per pair. InitPrefFile fills the lists from the file, the Get and Set functions work on
 * the lists in memory, and WritePrefsFile writes every pair back. A refused file sets g_refused,
 * and that blocks every later write until the next InitPrefFile or reset.
 */
#include "app/EasyPrefs.h"

#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <cmath>

namespace EasyPrefs {

QString prefFile;
QStringList prefItems;
QStringList prefNames;
QString loadProblem;

namespace {

// One line of the file: line breaks become blanks.
QString OneLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// A linear search that ignores case and returns the first match, so a later duplicate key is never
// seen; -1 when the key is absent.
qsizetype IndexOf(const QString &key)
{
    for (qsizetype i = 0; i < prefNames.size(); ++i)
        if (prefNames.at(i).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The file InitPrefFile refused to read: never written over.
bool g_refused = false;

} // namespace

QString PreferencesFolder() { return QDir::homePath(); }

void InitPrefFile(const QString &name)
{
    prefFile = QDir(PreferencesFolder()).filePath(name);
    loadProblem.clear();
    // Each call starts with no refusal, even if an earlier file was refused.
    g_refused = false;
    QFile file(prefFile);
    if (!file.exists()) {
        if (file.open(QIODevice::WriteOnly))
            file.close();
        return;
    }
    const auto refuse = [](const QString &why) {
        loadProblem = QStringLiteral("The preferences file \"%1\" cannot be read: %2.\n\n"
                                     "The program starts with its default settings and leaves that file as it is.")
                          .arg(QDir::toNativeSeparators(prefFile), why);
        g_refused = true;
    };
    QString why;
    if (!RegularFile::openForReading(file, &why)) {
        refuse(why);
        return;
    }
    // One byte more than the limit is read, so a file larger than maxFileBytes is caught without
    // reading the rest of it.
    const QByteArray data = file.read(maxFileBytes + 1);
    const bool readFailed = file.error() != QFileDevice::NoError;
    file.close();
    if (readFailed) {
        refuse(QStringLiteral("it could not be read to its end"));
        return;
    }
    if (data.size() > maxFileBytes) {
        refuse(QStringLiteral("it is far too large to be a preferences file"));
        return;
    }

    // Example: "a\nb\nc\n" splits into a, b, c and an empty entry; the empty entry is dropped,
    // leaving the pairs (a, b) and (c, "").
    QList<QByteArray> lines = data.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();   // the line feed that ends the last line
    for (qsizetype i = 0; i < lines.size(); i += 2) {
        auto text = [&](qsizetype n) {
            if (n >= lines.size())
                return QString();   // a key on the last line gets an empty value
            QByteArray line = lines.at(n);
            // A CRLF file gives lines ending in CR, and the CR is removed so it does not become
            // part of a key or value.
            if (line.endsWith('\r'))
                line.chop(1);
            return QString::fromUtf8(line);
        };
        prefNames.append(text(i));
        prefItems.append(text(i + 1));
    }
}

QString GetPrefString(const QString &key, const QString &defaultValue)
{
    const qsizetype i = IndexOf(key);
    return i < 0 ? defaultValue : prefItems.at(i);
}

qint64 ToNumber(const QString &text)
{
    bool ok = false;
    // The C locale always takes "." as the decimal point, whatever the user's locale.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return 0;
    const double truncated = std::trunc(value);
    // 2^63 is the first value beyond the range; -2^63 itself fits.
    if (truncated >= 9223372036854775808.0 || truncated < -9223372036854775808.0)
        return 0;
    // Examples: "42.9" gives 42, "-3.7" gives -3, "1e30" gives 0 and "abc" gives 0.
    return static_cast<qint64>(truncated);
}

qint64 GetPrefNumber(const QString &key, qint64 defaultValue)
{
    // The default is turned into text and parsed like a stored value, so both go through the same
    // conversion.
    return ToNumber(GetPrefString(key, QString::number(defaultValue)));
}

qint64 GetPrefPortNumber(const QString &key, qint64 defaultValue)
{
    const qint64 port = GetPrefNumber(key, defaultValue);
    // Examples: 8080 stays 8080, while 0, 70000 and -1 all give 0.
    return (port >= 1 && port <= 65535) ? port : 0;
}

bool GetPrefBoolean(const QString &key, bool defaultValue)
{
    const QString text = GetPrefString(key, defaultValue ? QStringLiteral("true") : QStringLiteral("false"));
    // Only "true" in any case counts; "yes" or "1" gives false.
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

void SetPrefString(const QString &key, const QString &value)
{
    const QString line = OneLine(value);
    // The key is flattened before the lookup as well, so a key with a line break matches the
    // stored key that has blanks in its place.
    const qsizetype i = IndexOf(OneLine(key));
    if (i >= 0) {
        prefItems[i] = line;
        return;
    }
    prefNames.append(OneLine(key));
    prefItems.append(line);
}

void SetPrefNumber(const QString &key, qint64 value) { SetPrefString(key, QString::number(value)); }

void SetPrefBoolean(const QString &key, bool value)
{
    SetPrefString(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

bool WritePrefsFile()
{
    if (prefFile.isEmpty() || g_refused)
        return false;
    QByteArray data;
    for (qsizetype i = 0; i < prefNames.size(); ++i) {
        data += OneLine(prefNames.at(i)).toUtf8() + '\n';
        // The size check keeps the two lists usable if they ever have different lengths; a missing
        // value is written as an empty line.
        data += OneLine(i < prefItems.size() ? prefItems.at(i) : QString()).toUtf8() + '\n';
    }
    if (data.size() > maxFileBytes)
        return false;
    QSaveFile file(prefFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(data) != data.size()) {
        // Committing after cancelWriting discards the temporary file and returns false, and the
        // previous file stays as it was.
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

void reset()
{
    prefFile.clear();
    prefItems.clear();
    prefNames.clear();
    loadProblem.clear();
    g_refused = false;
}

} // namespace EasyPrefs

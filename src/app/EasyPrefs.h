#pragma once
// The preferences store: an ordered list of key/value pairs, loaded once from
// a text file in the user's home folder and written back whole.
//
// File format: UTF-8 lines, key line then value line for every pair, each
// line ending in a line feed; no header, quoting or escaping. Keys compare
// without regard to case and the first of equal keys wins; pairs keep their
// order, duplicates and unknown keys included.
//
// Two things make the file safe to rewrite: it is replaced atomically (a
// failed or interrupted write leaves the previous file whole), and no line
// break ever reaches a key or value (CR and LF become blanks), so one value
// cannot shift the pairs after it or plant keys of its own.
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace EasyPrefs {

// The file (absolute path), the values and the keys; entry n of each belongs
// together.
extern QString prefFile;
extern QStringList prefItems;
extern QStringList prefNames;

// The folder that holds the preferences file: the user's home folder.
QString PreferencesFolder();

// Sets the file to the given name in the preferences folder and loads its
// pairs (appending them), or creates the file empty when it does not exist.
// A name that is no regular file (a FIFO, a device, a folder), or a file of
// more than maxFileBytes, is not read: loadProblem then says why, and
// WritePrefsFile leaves that file alone for the rest of the run.
void InitPrefFile(const QString &name);

// The largest file the store reads, and writes. It is well above the largest
// file the program makes: the sixteen macro labels and sixteen commands, at
// most 32,767 characters each (the most a text field of the program takes)
// and at most 3 bytes a character in UTF-8, come to about 3.1 MB, and the
// other settings to a few kilobytes. Anything larger is no preferences file
// of the program's and is not read.
constexpr qint64 maxFileBytes = 8 * 1024 * 1024;

// Why the last InitPrefFile could not read the file (a whole sentence for the
// user); empty when it read it, or found none.
extern QString loadProblem;

QString GetPrefString(const QString &key, const QString &defaultValue);
// The stored text read as a number, truncated toward zero. Empty text, text
// that is not a number and numbers outside the 64-bit range give 0.
qint64 GetPrefNumber(const QString &key, qint64 defaultValue);
// A TCP port number: as GetPrefNumber, but 0 unless the value is 1 to 65535.
qint64 GetPrefPortNumber(const QString &key, qint64 defaultValue);
// True when the stored text is "true" in any case; the default when absent.
bool GetPrefBoolean(const QString &key, bool defaultValue);
// (a text default would silently turn into True)
bool GetPrefBoolean(const QString &key, const char *defaultValue) = delete;

void SetPrefString(const QString &key, const QString &value);
void SetPrefNumber(const QString &key, qint64 value);
void SetPrefBoolean(const QString &key, bool value);

// Replaces the file by the current pairs. Returns false (and leaves the
// previous file as it was) when the file could not be written, was not read
// (see InitPrefFile), or would be larger than maxFileBytes: the program never
// writes a file that its next start would refuse to read.
bool WritePrefsFile();

// Text to number the way the store reads numbers (for fields that hold one).
qint64 ToNumber(const QString &text);

// Empties the store (for tests).
void reset();

} // namespace EasyPrefs

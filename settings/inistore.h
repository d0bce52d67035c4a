#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// Reader and writer of the program's INI files (project, template and
// settings files). Compatible with files written by Qt's QSettings in INI
// format, with these properties:
// - group and key names are matched without regard to letter case; the
//   spelling already in the file is kept;
// - strings are written with Qt's escaping: non-ASCII and control characters
//   as \x escapes, '"' and '\' escaped, and a value containing ',', ';' or '='
//   or starting or ending with a blank is written in double quotes, so a
//   comma text reads back as one string;
// - booleans: the empty text, "0" and "false" (any case) read as false,
//   everything else as true; integers that are not numbers read as 0;
// - groups and keys the program does not know are kept when the file is
//   written again, in their place.
// Reading never fails: a missing or unreadable file is an empty store.
class IniStore
{
    Q_DECLARE_TR_FUNCTIONS(IniStore)

public:
    explicit IniStore(const QString &fileName);

    QString fileName() const { return m_fileName; }

    bool contains(const QString &group, const QString &key) const;
    QString value(const QString &group, const QString &key,
                  const QString &defaultValue = QString()) const;
    bool boolValue(const QString &group, const QString &key, bool defaultValue) const;
    int intValue(const QString &group, const QString &key, int defaultValue) const;
    QByteArray byteArrayValue(const QString &group, const QString &key) const;

    void setValue(const QString &group, const QString &key, const QString &value);
    void setBool(const QString &group, const QString &key, bool value);
    void setInt(const QString &group, const QString &key, int value);
    void setByteArray(const QString &group, const QString &key, const QByteArray &value);

    // Places `group` (empty until a key is set) so that it is written at this
    // position; a file's groups keep their places.
    void addGroup(const QString &group) { groupFor(group); }
    QStringList groups() const;
    QStringList keys(const QString &group) const;

    // Writes the whole store to its file (through a temporary file that
    // replaces it). False, with errorString(), when the file could not be
    // written: a missing folder, a read-only file or folder, a full disk.
    bool save();
    QString errorString() const { return m_error; }

    // The text forms used in the file, exposed for tests and other writers.
    static QString escapedValue(const QString &value);
    static QString unescapedValue(const QString &stored);

private:
    static QString escapedText(const QString &value);
    static QString unescapedText(const QString &stored);

    struct Entry
    {
        QString key;    // spelling as found or first written
        QString stored; // the value as it stands in the file, escaped
    };
    struct Group
    {
        QString name;
        QVector<Entry> entries;
        QHash<QString, int> index; // folded key -> entry
    };

    void parse(const QByteArray &bytes);
    const Entry *find(const QString &group, const QString &key) const;
    Group &groupFor(const QString &name);
    Entry &entryFor(const QString &group, const QString &key);
    QByteArray serialize() const;

    QString m_fileName;
    QVector<Group> m_groups;
    QHash<QString, int> m_groupIndex; // folded group name -> group
    QString m_error;
};

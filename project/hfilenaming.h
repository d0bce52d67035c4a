#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

class VProject;
struct NamingRecord;

// Makes the path of the next archive from the project's naming pattern.
// A pattern is literal text with groups in angle brackets; inside a group
// only tokens ("%" and one character) may appear:
//   %Y year  %y year mod 100  %M month  %D day  %h hour  %m minute  %s second
//   %N/%C/%n/%c counter mod 10000/1000/100/10
//   %X/%x counter mod 65536/256 in lower-case hexadecimal
//   %f project file name  %t project title  %v version text of the caller
//   %T backup type of the next run: F full, D differential, I incremental
// Every date and time token of one name comes from one instant, read from
// the clock once per name.
class HFileNaming
{
public:
    using Clock = std::function<QDateTime()>;

    // Binds to the project's title, file path and naming record. Without a
    // clock the system's local time is used.
    explicit HFileNaming(const VProject &project, Clock clock = Clock());
    virtual ~HFileNaming();

    // The archive path folder/expansion+extension, or the empty text when the
    // pattern is invalid. On success *exists tells whether that file exists;
    // on failure *exists is left as it was.
    QString fileName(const QString &folder, const QString &extension, bool *exists,
                     const QString &versionText);

    // Expands `pattern` into *result with the instant of the last
    // captureInstant() (fileName() captures its own); false when the pattern
    // is invalid, *result then unchanged. Always terminates.
    bool expand(const QString &pattern, QString *result) const;
    // Reads the clock once; the following expansions use that instant.
    void captureInstant();
    void setVersionText(const QString &text) { m_versionText = text; }

private:
    bool appendToken(QChar token, QString *out) const;

    const VProject &m_project;
    const NamingRecord &m_naming;
    Clock m_clock;
    QDateTime m_instant;
    QString m_versionText;
};

#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What one backup run could not save, and what it noticed: files and folders
// the rules keep but the run could not store (each with its reason, making
// the archive incomplete), notes on entries that hold no file content or lead
// out of the walk, and the archiver's own report.
class BackupReport final
{
public:
    void clear();
    // `name` is a path below the root folder, as bytes.
    void addMissing(const QByteArray &name, const QString &reason);
    void addNote(const QByteArray &name, const QString &reason);
    // The archiver's report text, and whether it says that listed files were
    // left out or changed while they were read.
    void setArchiverReport(const QString &text, bool filesMissing);
    // The archive was written under `written` and then named `named`: the
    // archiver's report names the archive as the user finds it.
    void archiveRenamed(const QString &written, const QString &named);

    // The archive was read back completely and found right.
    void setVerified(bool verified) { m_verified = verified; }
    bool isVerified() const { return m_verified; }

    // The archive holds the run's manifest as one more entry of `bytes`
    // bytes; it is no file of the tree, so the counts leave it out.
    void setManifestBytes(qint64 bytes) { m_manifestBytes = bytes; }

    // Why the run failed, when it failed before the archiver could say.
    void setCause(const QString &cause) { m_cause = cause; }
    QString cause() const { return m_cause; }

    // Files the rules keep are missing from the archive.
    bool isIncomplete() const { return !m_missing.isEmpty() || m_archiverMissing; }
    int missingCount() const { return int(m_missing.size()); }
    int noteCount() const { return int(m_notes.size()); }
    const QStringList &missing() const { return m_missing; }
    // Every file not saved, as {name for a person, reason}: the walk's and
    // those the archiver's report names.
    QList<QPair<QString, QString>> missingEntries() const;
    // Files and bytes the archiver stored, from its report; -1 when unknown.
    qint64 filesStored() const;
    qint64 bytesStored() const;
    const QStringList &notes() const { return m_notes; }
    QString archiverReport() const { return m_archiver; }
    // Everything above as text for a person, empty when there is nothing.
    QString text() const;

private:
    QStringList m_missing;
    QList<QPair<QString, QString>> m_missingEntries;
    QStringList m_notes;
    QString m_archiver;
    QString m_cause;
    bool m_verified = false;
    bool m_archiverMissing = false;
    qint64 m_manifestBytes = -1;
};

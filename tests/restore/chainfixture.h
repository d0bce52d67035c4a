#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>

// One archive of a chain as a test writes it: its files, and its manifest
// listing them ("+ path" stored here, "= path" held earlier, "- path"
// deleted).
struct ChainArchive
{
    QString fileName;
    QByteArray id;
    QByteArray base;
    QList<QByteArray> lines;
    // Files in the archive (name, content), the manifest added after them.
    QList<QPair<QByteArray, QByteArray>> files;
    // Replaces the manifest's text when not null.
    QByteArray manifestText;
};
Q_DECLARE_METATYPE(ChainArchive)

// An archive of the run `id` building on `base` (full when empty); each
// stored file holds its path, " of " and the run's id.
ChainArchive chainArchive(const char *fileName, const char *id, const char *base,
                          const QList<QByteArray> &lines);
// The archive's manifest text.
QByteArray manifestText(const ChainArchive &archive);
// Writes the archives into `folder`, each with its manifest as the last
// entry; false when one could not be written.
bool writeChain(const QString &folder, const QList<ChainArchive> &archives);

#pragma once

#include <QByteArray>
#include <QString>

// The sample root folder of the window and view tests, with one entry of
// every status under the rules of sampleRules():
//   plain.txt    Normal        skip.bak   Exclude      keep.doc   Include
//   locked.txt   ReadOnly      link.txt   System (a symbolic link)
//   .hidden.txt  Hidden        cache/     Exclude      docs/      Normal
// cache/ and docs/ hold one file each (a.txt).
bool makeSampleTree(const QString &root);
QByteArray sampleRules(bool includeSystems);

// Writes a project file for `root` with the given [Rule] lines, title and
// backup folder (none when empty).
bool writeProject(const QString &file, const QString &root, const QByteArray &rules,
                  const QString &title = QStringLiteral("Sample"),
                  const QString &backupFolder = QString());

/*
 * Reads and writes the manifest text that records one backup run. toText writes the header lines
 * and then one line per entry and per deleted path; parse reads that text back, rejecting any
 * other version and any malformed line. entryName picks an archive entry name that no listed file
 * or folder uses, and newId makes the run's random id. byPath indexes entries for lookups against
 * a base, and forgetUnsaved uses it after a run to hand files the archiver did not save back to
 * the base's entry, or to drop them.
 */
#include "engine/backupmanifest.h"

#include "engine/entryname.h"
#include "engine/pathlist.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSet>

namespace {
// Every manifest starts with this prefix, followed by its version number.
const QByteArray kPrefix = QByteArrayLiteral("Vaultwise manifest ");
const QByteArray kEntryName = QByteArrayLiteral(".vaultwise/manifest");

// Returns false for empty or non-numeric text; *value is written either way.
bool toNumber(const QByteArray &text, qint64 *value)
{
    bool ok = false;
    *value = text.toLongLong(&ok);
    return ok;
}
} // namespace

// Accepts any version so that parse can name one it does not read: "Vaultwise manifest 12\n..."
// passes, while "Vaultwise manifest \n" and "Vaultwise manifest 1x" do not.
bool BackupManifest::isManifest(const QByteArray &bytes)
{
    if (!bytes.startsWith(kPrefix))
        return false;
    // The version: digits up to the end of the first line.
    qsizetype i = kPrefix.size();
    const qsizetype start = i;
    while (i < bytes.size() && bytes.at(i) >= '0' && bytes.at(i) <= '9')
        ++i;
    return i > start && (i == bytes.size() || bytes.at(i) == '\n');
}

QByteArray BackupManifest::entryName(const PathList &listedFiles)
{
    // One pass over the list: only names that begin like the entry's can
    // take it, as a file or as a folder of files ("manifest/x" takes
    // "manifest": the archive cannot hold a file and a folder of one name).
    QSet<QByteArray> taken;
    for (qsizetype i = 0; i < listedFiles.size(); ++i) {
        const QByteArrayView path = listedFiles.at(i);
        if (!path.startsWith(kEntryName))
            continue;
        // A path is cut to the component that could clash: ".vaultwise/manifest-2/a" takes
        // ".vaultwise/manifest-2", so if ".vaultwise/manifest" is also listed, the name becomes
        // ".vaultwise/manifest-3".
        const qsizetype slash = path.indexOf('/', kEntryName.size());
        taken.insert((slash < 0 ? path : path.first(slash)).toByteArray());
    }
    QByteArray name = kEntryName;
    for (int n = 2; taken.contains(name); ++n)
        name = kEntryName + '-' + QByteArray::number(n);
    return name;
}

// Full maps to 'F', and so does any value outside the enum, through the return after the switch.
QChar BackupManifest::typeLetter(Type type)
{
    switch (type) {
    case Type::Differential:
        return QLatin1Char('D');
    case Type::Incremental:
        return QLatin1Char('I');
    case Type::Full:
        break;
    }
    return QLatin1Char('F');
}

// Tries each type's letter in turn; when none matches, for example 'X', *type is left as it was.
bool BackupManifest::typeFromLetter(QChar letter, Type *type)
{
    for (Type candidate : {Type::Full, Type::Differential, Type::Incremental}) {
        if (typeLetter(candidate) == letter) {
            *type = candidate;
            return true;
        }
    }
    return false;
}

QByteArray BackupManifest::newId()
{
    // Sixteen random bytes, filled as four 32-bit words, give 32 hexadecimal digits.
    QByteArray bytes(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), 4);
    return bytes.toHex();
}

// Header lines come first, then entries in list order, then deleted paths; after the first line,
// parse accepts lines in any order.
QByteArray BackupManifest::toText() const
{
    QByteArray text = firstLine() + '\n';
    text += "id " + id + '\n';
    text += "type " + QByteArray(1, char(typeLetter(type).unicode())) + '\n';
    text += "base " + (baseId.isEmpty() ? QByteArray("-") : baseId) + '\n';
    text += "created " + created.toUTC().toString(Qt::ISODateWithMs).toLatin1() + '\n';
    for (const Entry &entry : entries) {
        text += entry.stored ? "+ " : "= ";
        // The CRC is padded to eight hex digits (0x1a2b becomes 00001a2b), which parse requires.
        text += QByteArray::number(entry.state.size) + ' ' +
                QByteArray::number(entry.state.modifiedNs) + ' ' +
                QByteArray::number(entry.state.changedNs) + ' ' +
                QByteArray::number(entry.state.inode) + ' ' +
                QByteArray::number(entry.crc, 16).rightJustified(8, '0') + ' ' +
                EntryName::toListBytes(entry.path) + '\n';
    }
    for (const QByteArray &path : deleted)
        text += "- " + EntryName::toListBytes(path) + '\n';
    return text;
}

// Resets *manifest first, so after a false return it holds only what came before the bad line.
bool BackupManifest::parse(const QByteArray &text, BackupManifest *manifest, QString *error)
{
    *manifest = BackupManifest();
    if (!isManifest(text)) {
        *error = tr("not a manifest");
        return false;
    }
    QList<QByteArray> lines = text.split('\n');
    // isManifest lets any version through, but only version 1 is read; the error quotes the rest
    // of the first line, for example "2" for "Vaultwise manifest 2".
    if (lines.constFirst() != firstLine()) {
        *error = tr("a manifest version this program does not read: %1")
                     .arg(QString::fromLatin1(lines.constFirst().mid(kPrefix.size())));
        return false;
    }
    // The final line feed leaves an empty last piece after the split; dropping it keeps that piece
    // from failing as a line without a blank, while an empty line anywhere else still fails.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    bool haveId = false;
    bool haveType = false;
    for (qsizetype n = 1; n < lines.size(); ++n) {
        const QByteArray &line = lines.at(n);
        const auto bad = [&]() {
            *error = tr("line %1 is malformed").arg(n + 1);
            return false;
        };
        const qsizetype blank = line.indexOf(' ');
        // Every line needs a key followed by a blank; a line with no blank, or one that starts
        // with a blank, fails.
        if (blank <= 0)
            return bad();
        const QByteArray key = line.left(blank);
        const QByteArray rest = line.mid(blank + 1);
        // A repeated key overwrites the earlier value; an id line with nothing after the blank
        // leaves haveId false.
        if (key == "id") {
            manifest->id = rest;
            haveId = !rest.isEmpty();
        } else if (key == "type") {
            if (rest.size() != 1 || !typeFromLetter(QLatin1Char(rest.at(0)), &manifest->type))
                return bad();
            haveType = true;
        } else if (key == "base") {
            manifest->baseId = rest == "-" ? QByteArray() : rest;
        } else if (key == "created") {
            manifest->created = QDateTime::fromString(QString::fromLatin1(rest), Qt::ISODateWithMs);
            if (!manifest->created.isValid())
                return bad();
        } else if (key == "-") {
            QByteArray path;
            if (rest.isEmpty() || !EntryName::fromListBytes(rest, &path))
                return bad();
            manifest->deleted.append(path);
        } else if (key == "+" || key == "=") {
            const QList<QByteArray> fields = rest.split(' ');
            // At least six fields: five numbers and a path, which may itself split into more.
            if (fields.size() < 6)
                return bad();
            Entry entry;
            entry.stored = key == "+";
            qint64 inode = 0;
            bool crcOk = false;
            if (!toNumber(fields.at(0), &entry.state.size) ||
                !toNumber(fields.at(1), &entry.state.modifiedNs) ||
                !toNumber(fields.at(2), &entry.state.changedNs) || !toNumber(fields.at(3), &inode))
                return bad();
            entry.state.inode = quint64(inode);
            entry.crc = fields.at(4).toUInt(&crcOk, 16);
            // The path is the rest of the line: it may hold blanks.
            const qsizetype pathStart = fields.at(0).size() + fields.at(1).size() +
                                        fields.at(2).size() + fields.at(3).size() +
                                        fields.at(4).size() + 5;
            // The path begins after five fields and their five blanks: in "10 20 30 40 0000abcd a
            // b.txt" that is 2+2+2+2+8+5 = 21, leaving "a b.txt"; the CRC field must be exactly
            // eight digits.
            if (!crcOk || fields.at(4).size() != 8 ||
                !EntryName::fromListBytes(rest.mid(pathStart), &entry.path) || entry.path.isEmpty())
                return bad();
            manifest->entries.append(entry);
        } else {
            return bad();
        }
    }
    // A manifest needs an id and a type; base and created may be absent.
    if (!haveId || !haveType) {
        *error = tr("the id or the type is missing");
        return false;
    }
    return true;
}

// The pointers point into entries and hold only while it is unchanged; when two entries share a
// path, the later one is indexed.
QHash<QByteArray, const BackupManifest::Entry *> BackupManifest::byPath() const
{
    QHash<QByteArray, const Entry *> index;
    index.reserve(entries.size());
    for (const Entry &entry : entries)
        index.insert(entry.path, &entry);
    return index;
}

qsizetype BackupManifest::storedCount() const
{
    qsizetype count = 0;
    for (const Entry &entry : entries)
        count += entry.stored ? 1 : 0;
    return count;
}

// Only stored entries can be taken back; held entries stay as they are, and the order of the
// entries is kept.
void BackupManifest::forgetUnsaved(const QStringList &missing, const BackupManifest *base)
{
    if (missing.isEmpty())
        return;
    // The archiver may name a file with the list's "\\" separators.
    QSet<QString> names;
    for (const QString &name : missing) {
        names.insert(name);
        // Each missing name is matched both as given and with backslashes turned into slashes,
        // against the entry's display form.
        names.insert(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
    }
    // Without a base, every unsaved entry is dropped.
    const QHash<QByteArray, const Entry *> held =
        base != nullptr ? base->byPath() : QHash<QByteArray, const Entry *>();
    QList<Entry> kept;
    kept.reserve(entries.size());
    for (const Entry &entry : std::as_const(entries)) {
        if (!entry.stored || !names.contains(EntryName::display(entry.path))) {
            kept.append(entry);
            continue;
        }
        const Entry *before = held.value(entry.path, nullptr);
        if (before == nullptr)
            continue;
        // The base's entry is copied with its state and CRC and marked as held by an earlier
        // archive.
        Entry earlier = *before;
        earlier.stored = false;
        kept.append(earlier);
    }
    entries = std::move(kept);
}

#include "engine/vbackupper.h"

#include "engine/backupscan.h"
#include "engine/changescan.h"
#include "engine/entryname.h"
#include "engine/h7ziparchiver.h"
#include "engine/runleftovers.h"
#include "engine/temporaryfile.h"
#include "engine/treewalk.h"
#include "platform/platform.h"
#include "platform/signalcleanup.h"
#include "project/vproject.h"

#include <QDir>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
#include <unistd.h>

namespace {
const char kShiftJis[] = "Shift-JIS";
const char kUtf8[] = "UTF-8";
const unsigned long kOutputSize = 16384;
const unsigned long kMaxOutputSize = 256ul * 1024 * 1024;
const int kSuccessWithWarning = 0x8101;
const int kCancelled = 0x8020;
const int kCallFailed = 0x8FFF;
// Our archiver library: the archive is kept, but listed files were left out
// or changed while they were read; its report names them.
const int kInputSkipped = 0x801A;
// Our archiver library: another file took the archive's name meanwhile.
const int kArchiveExists = 0x8014;

QString nativeSeparators(QString path)
{
    return path.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// Whether every text can be written in Shift-JIS; plain ASCII always can.
bool fitsShiftJis(const QStringList &texts)
{
    QStringEncoder encoder(kShiftJis);
    for (const QString &text : texts) {
        bool ascii = true;
        for (const QChar c : text) {
            if (c.unicode() >= 0x80) {
                ascii = false;
                break;
            }
        }
        if (ascii)
            continue;
        encoder.resetState();
        // The conversion runs only when its result is taken.
        const QByteArray encoded = encoder.encode(text);
        if (encoder.hasError())
            return false;
    }
    return true;
}

// The -p switch. A password with blanks or double quotes is written as one
// quoted token with each inner quote doubled, so the archiver reads exactly
// the user's password.
QString passwordSwitch(const QString &password)
{
    if (!password.contains(QLatin1Char(' ')) && !password.contains(QLatin1Char('"')))
        return QStringLiteral("-p") + password;
    QString quoted = password;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QStringLiteral("\"-p") + quoted + QLatin1Char('"');
}
// The output buffer for the archiver's report: the usual 16 KiB, or room for a
// line on every listed file. Only the part the report uses is ever touched.
std::size_t outputSize(const PathList &list)
{
    const std::size_t size =
        kOutputSize + std::size_t(list.pathBytes()) * 2 + std::size_t(list.size()) * 256;
    return std::min<std::size_t>(size, kMaxOutputSize);
}

// Our archiver library reports in UTF-8; another one may use Shift-JIS.
QString decodeOutput(const QByteArray &bytes)
{
    if (EntryName::isUtf8(bytes))
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(kShiftJis);
    return decoder.isValid() ? decoder.decode(bytes) : QString::fromLatin1(bytes);
}

} // namespace

VBackupper::VBackupper(VProject *project, WId window, const QString &archivePath)
    : QObject(project), m_window(window), m_project(project), m_archivePath(archivePath)
{}

QString VBackupper::commandLine(const QString &archivePath, const QString &rootFolder,
                                const QString &listFilePath, ListEncoding encoding,
                                const QString &manifestFile, const QByteArray &manifestEntry) const
{
    const ArchiveRecord &archive = m_project->record().archive;
    QString options;
    if (archive.Encryption) {
        options += passwordSwitch(archive.Password);
        if (archive.EncryptionMethod == ArchiveRecord::Cipher::Aes256)
            options += QStringLiteral(" -mem=AES256");
        else if (!archive.SelfExtract)
            options += QStringLiteral(" -mem=ZipCrypto");
    }
    if (!manifestFile.isEmpty())
        options += QStringLiteral(" \"-ae") + QString::fromUtf8(manifestEntry) + QLatin1Char('=') +
                   nativeSeparators(manifestFile) + QLatin1Char('"');
    if (encoding == ListEncoding::Utf8)
        options += QStringLiteral(" -scsUTF-8");
    else if (encoding == ListEncoding::Bytes)
        options += QStringLiteral(" -scsBYTES");
    // The self-extractor module for Windows recipients is 7z.sfx, the name
    // the command line has always used; the Linux one is 7zlinux.sfx.
    const QString kind = !archive.SelfExtract ? QStringLiteral("-tzip")
                         : archive.Platform == ArchiveRecord::SfxPlatform::Windows
                             ? QStringLiteral("-sfx7z.sfx")
                             : QStringLiteral("-sfx7zlinux.sfx");
    // Each field goes in once and literally: no placeholder expansion, so a
    // "%1" inside a password or a path stays as typed.
    return QStringLiteral("a ") + kind + QStringLiteral(" \"") + nativeSeparators(archivePath) +
           QStringLiteral("\" -r- ") + options + QStringLiteral(" \"") +
           nativeSeparators(rootFolder) + QStringLiteral("\\\" @\"") +
           nativeSeparators(listFilePath) + QLatin1Char('"');
}

bool VBackupper::scan(PathList &list, const QString &folder)
{
    BackupScan scan(m_project->ruleMatcher(), &list, &m_report);
    return walk(&scan, folder);
}

bool VBackupper::walk(TreeWalkVisitor *visitor, const QString &folder)
{
    TreeWalk walk(visitor);
    walk.setListHidden(m_project->record().rule.IncludeSystems);
    QString error;
    bool missing = false;
    if (walk.walk(folder, &error, &missing))
        return true;
    // A root folder that is not there holds no files; one that is there but
    // cannot be read is reported.
    if (!missing)
        m_report.addMissing(QByteArray(), error);
    return false;
}

void VBackupper::run()
{
    m_result = BackupSucceeded;
    m_report.clear();
    m_archiverCode = 0;
    m_manifest = BackupManifest();
    m_manifestFile.clear();
    m_manifestEntry.clear();
    emit onProgress(CreatingWorkingDrive);
    Platform *platform = Platform::instance();
    const QString workFolder = platform->makePath(QString(), platform->applicationDataFolder(),
                                                  QStringLiteral("Archiver"), QString());
    QDir().mkpath(workFolder);
    // Each run gets a folder of its own below the work folder, so two backups
    // at once never share a list file; its name carries the process id, so a
    // later run can clear it away when this one dies.
    QTemporaryDir runFolder(RunLeftovers::runFolderTemplate(workFolder));
    const int drive = runFolder.isValid() ? platform->mapWorkingDrive(runFolder.path()) : -1;
    if (drive < 0) {
        m_report.setCause(runFolder.isValid()
                              ? tr("No working drive could be made: all 26 letters are in use "
                                   "by other backups")
                              : tr("The work folder %1 cannot be written: %2")
                                    .arg(workFolder, runFolder.errorString()));
        m_result = ArchiverCreateFailed;
        emit onProgress(EBackupProgress(m_result));
        return;
    }
    // What a signal must not leave behind: removed by the signal handler.
    const QString driveRoot = platform->workingDriveRoot(drive);
    QStringList files = {driveRoot, runFolder.path() + QStringLiteral("/ziplist.lst"),
                         runFolder.path() + QStringLiteral("/manifest")};
    if (!m_archivePath.isEmpty()) {
        const QString unverified = RunLeftovers::unverifiedArchivePath(m_archivePath);
        files << RunLeftovers::temporaryArchivePath(m_archivePath) << unverified
              << RunLeftovers::temporaryArchivePath(unverified);
    }
    for (const QString &file : files)
        SignalCleanup::addFile(file);
    SignalCleanup::addFolder(runFolder.path());
    try {
        emit onProgress(CreatingFileList);
        PathList list;
        if (m_project->chainStep().chained) {
            if (scanChanges(list, driveRoot))
                archive(list, driveRoot);
        } else {
            scan(list, m_project->rootFolder());
            if (list.isEmpty())
                m_result = NoEntryFile;
            if (m_result == BackupSucceeded)
                archive(list, platform->workingDriveRoot(drive));
        }
    } catch (...) {
        m_result = InternalException;
    }
    platform->unmapWorkingDrive(drive);
    for (const QString &file : files)
        SignalCleanup::forget(file);
    SignalCleanup::forget(runFolder.path());
    emit onProgress(EBackupProgress(m_result));
}

bool VBackupper::scanChanges(PathList &list, const QString &driveRoot)
{
    const BackupChain::Step &step = m_project->chainStep();
    const bool full = step.type == BackupManifest::Type::Full;
    PathList all;
    BackupScan scan(m_project->ruleMatcher(), &all, &m_report);
    ChangeScan changes(&scan, &all, full ? nullptr : &m_project->chainBase());
    walk(&changes, m_project->rootFolder());
    if (all.isEmpty()) {
        m_result = NoEntryFile;
        return false;
    }
    m_manifest = BackupManifest();
    m_manifest.id = BackupManifest::newId();
    m_manifest.type = step.type;
    m_manifest.baseId = full ? QByteArray() : step.baseId;
    m_manifest.created = QDateTime::currentDateTimeUtc();
    changes.fillManifest(&m_manifest);
    list = changes.takeChanged();
    // A user file at the manifest's path anywhere in the tree keeps its
    // name; the manifest takes the next free one.
    m_manifestEntry = BackupManifest::entryName(all);
    m_manifestFile =
        Platform::instance()->makePath(QString(), driveRoot, QStringLiteral("manifest"), QString());
    QFile file(m_manifestFile);
    const QByteArray text = m_manifest.toText();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() ||
        !file.flush()) {
        m_report.setCause(
            tr("The manifest %1 cannot be written: %2").arg(m_manifestFile, file.errorString()));
        m_result = ArchiverError;
        m_manifest = BackupManifest();
        return false;
    }
    file.close();
    m_report.setManifestBytes(text.size());
    return true;
}

void VBackupper::archive(PathList &list, const QString &driveRoot)
{
    emit onProgress(OpeningArchiver);
    auto archiver = std::make_unique<H7ZipArchiver>(m_libraryFile);
    if (!archiver->isLoaded()) {
        m_result = ArchiverCreateFailed;
        return;
    }
    if (m_archivePath.isEmpty()) {
        // No archive name (the naming pattern failed): nothing to write to.
        m_result = ArchiverError;
        return;
    }
    emit onProgress(CreatingListFile);
    const bool hasCodec = QStringEncoder(kShiftJis).isValid();
    const QString listPath = Platform::instance()->makePath(
        QString(), driveRoot, QStringLiteral("ziplist.lst"), QString());
    const QString rootFolder = m_project->rootFolder();
    const ListEncoding encoding =
        listEncoding(list, commandLine(m_archivePath, rootFolder, listPath, ListEncoding::ShiftJis,
                                       m_manifestFile, m_manifestEntry));
    std::unique_ptr<TemporaryFile> listFile;
    if (hasCodec) {
        listFile =
            std::make_unique<TemporaryFile>(driveRoot, QStringLiteral("ziplist.lst"), true, true,
                                            encoding == ListEncoding::ShiftJis ? kShiftJis : kUtf8);
        if (!writeList(*listFile, list, encoding)) {
            // Without a complete list the archive would silently lack files.
            m_result = ArchiverError;
            return;
        }
    }
    emit onProgress(Archiving);
    if (!hasCodec) {
        m_result = CodecMissing;
        return;
    }
    // The list file holds the names now: their memory goes to the archiver.
    const std::size_t reportSize = outputSize(list);
    list.release();
    // A verified archive is written under a name of its own, read back, and
    // only then given its name.
    const bool verify = m_project->record().archive.Verify;
    const QString writePath =
        verify ? RunLeftovers::unverifiedArchivePath(m_archivePath) : m_archivePath;
    QString output;
    const int code = call(*archiver,
                          commandLine(writePath, rootFolder, listFile->path(), encoding,
                                      m_manifestFile, m_manifestEntry),
                          encoding != ListEncoding::ShiftJis, reportSize, &output);
    m_archiverCode = code;
    m_report.setArchiverReport(output, code == kInputSkipped);
    if (code != 0 && code != kSuccessWithWarning && code != kInputSkipped)
        m_result = code == kCancelled ? ArchiveCanceled : ArchiverError;
    else if (verify && !verifyAndName(*archiver, writePath))
        m_result = m_archiverCode == kCancelled ? ArchiveCanceled : ArchiverError;
    else if (m_report.isIncomplete())
        m_result = BackupIncomplete;
    // Clean-up in this order: the library, then the list file.
    archiver.reset();
    listFile.reset();
}

int VBackupper::call(HArchiver &archiver, const QString &command, bool utf8, std::size_t outputSize,
                     QString *output) const
{
    try {
        QStringEncoder encoder(utf8 ? kUtf8 : kShiftJis);
        const QByteArray bytes = encoder.encode(command);
        std::unique_ptr<char[]> buffer(new char[outputSize]);
        buffer[0] = '\0';
        const int code =
            archiver.command(m_window, bytes.constData(), buffer.get(), (unsigned long)outputSize);
        buffer[outputSize - 1] = '\0';
        *output = decodeOutput(QByteArray(buffer.get()));
        return code;
    } catch (...) {
        return kCallFailed;
    }
}

bool VBackupper::verifyAndName(HArchiver &archiver, const QString &writtenPath)
{
    emit onProgress(Verifying);
    const ArchiveRecord &options = m_project->record().archive;
    QString command = QStringLiteral("t \"") + nativeSeparators(writtenPath) + QLatin1Char('"');
    if (options.Encryption)
        command += QLatin1Char(' ') + passwordSwitch(options.Password);
    QString output;
    const bool utf8 = !fitsShiftJis({command});
    const int code = call(archiver, command, utf8, kOutputSize, &output);
    const QByteArray from = QFile::encodeName(writtenPath);
    if (code != 0) {
        ::unlink(from.constData());
        m_archiverCode = code;
        if (code != kCancelled) {
            m_report.setCause(tr("The archive could not be read back, so it was not kept: %1")
                                  .arg(output.trimmed()));
        }
        return false;
    }
    if (!RunLeftovers::renameWithoutReplacing(from.constData(),
                                              QFile::encodeName(m_archivePath).constData())) {
        const int reason = errno;
        ::unlink(from.constData());
        if (reason == EEXIST)
            m_archiverCode = kArchiveExists;
        else
            m_report.setCause(tr("The verified archive cannot be named %1: %2")
                                  .arg(m_archivePath, qt_error_string(reason)));
        return false;
    }
    m_report.archiveRenamed(writtenPath, m_archivePath);
    m_report.setVerified(true);
    return true;
}

VBackupper::ListEncoding VBackupper::listEncoding(const PathList &list, const QString &command)
{
    // Printable ASCII without a backslash fits every text list; only other
    // names are examined as text.
    bool shiftJis = fitsShiftJis({command});
    QStringEncoder encoder(kShiftJis);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QByteArrayView name = list.at(i);
        if (EntryName::isPrintableAscii(name) && !name.contains('\\'))
            continue;
        const QByteArray entry = list.shared(i);
        if (!EntryName::fitsTextList(entry))
            return ListEncoding::Bytes;
        if (shiftJis) {
            // Names that Shift-JIS cannot hold would silently miss the backup.
            encoder.resetState();
            const QByteArray encoded = encoder.encode(QString::fromUtf8(entry));
            shiftJis = !encoder.hasError();
        }
    }
    return shiftJis ? ListEncoding::ShiftJis : ListEncoding::Utf8;
}

bool VBackupper::writeList(TemporaryFile &file, const PathList &list, ListEncoding encoding) const
{
    bool written = true;
    QByteArray line;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QByteArrayView name = list.at(i);
        if (encoding == ListEncoding::Bytes) {
            written = file.writeLine('"' + EntryName::toListBytes(list.shared(i)) + '"') && written;
        } else if (EntryName::isPrintableAscii(name)) {
            // The same bytes in either text encoding: no conversion.
            line.resize(0);
            line.append('"').append(name).append('"');
            line.replace('/', '\\');
            written = file.writeLine(line) && written;
        } else {
            const QString text = nativeSeparators(QString::fromUtf8(list.shared(i)));
            written = file.writeLine(QLatin1Char('"') + text + QLatin1Char('"')) && written;
        }
    }
    return file.close() && written;
}

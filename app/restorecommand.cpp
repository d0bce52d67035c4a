/*
 * Handles the "--restore" command line. parse() reads the archive, the target, the existing-file
 * policy, the flags and the selected entries. run() opens the archive, reads a password from
 * standard input when the archive needs one, and for --as-of-run builds an ArchiveChain from the
 * history. It then restores through either ArchiveRestore or ChainRestore. SIGINT and SIGTERM set
 * a shared flag that the restore polls while it works. Each outcome maps to one ExitCode, and
 * every unrestored entry is named on standard error.
 */
#include "app/restorecommand.h"

#include "history/backuphistory.h"
#include "restore/archiverestore.h"
#include "restore/chainrestore.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <csignal>
#include <cstring>
#include <memory>

namespace {
const char kRestoreOption[] = "--restore";

// Shared by the signal handler and the running restore. It is atomic because a handler may only
// store a lock-free flag, and run() clears it before installing the handlers.
std::atomic_bool g_cancelled{false};

// Has C linkage to match what std::signal expects, and only sets the flag so that it stays valid
// inside a handler.
extern "C" void cancelRestore(int)
{
    g_cancelled.store(true);
}

void printError(const QString &text)
{
    std::fprintf(stderr, "vaultwise: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// An entry's name for a terminal: its bytes as they are, control characters
// written as \xNN so that a name cannot move the cursor or end the line.
QByteArray printableName(const QByteArray &name)
{
    QByteArray text;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // A line feed, byte 0x0a, becomes "\x0a": number() gives "a" and rightJustified pads it to
        // two digits. Bytes from 0x80 up pass unchanged, so UTF-8 names still print readably.
        if (byte < 0x20 || byte == 0x7f)
            text += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0');
        else if (c == '\\')
            text += "\\\\";
        else
            text += c;
    }
    return text;
}

// The match is exact and case-sensitive. On failure *existing is left as it was, and parse()
// reports the error.
bool parseExisting(const char *text, ExistingFiles *existing)
{
    const struct
    {
        const char *name;
        ExistingFiles value;
    } policies[] = {{"skip", ExistingFiles::Skip},
                    {"overwrite", ExistingFiles::Overwrite},
                    {"older", ExistingFiles::Older},
                    {"rename", ExistingFiles::Rename}};
    for (const auto &policy : policies) {
        if (std::strcmp(text, policy.name) == 0) {
            *existing = policy.value;
            return true;
        }
    }
    return false;
}

bool readPassword(std::FILE *input, QByteArray *password)
{
    char buffer[1024];
    // fgets keeps at most 1023 characters and stops at the first line end. Without any line, for
    // example on end of input, no password is read.
    if (!std::fgets(buffer, sizeof buffer, input))
        return false;
    *password = QByteArray(buffer);
    // Trailing CR and LF are both removed, so a password piped from a Windows text file loses its
    // "\r\n". An empty first line gives an empty password and still returns true.
    while (password->endsWith('\n') || password->endsWith('\r'))
        password->chop(1);
    // Clears the stack copy. The returned QByteArray still holds the password.
    std::memset(buffer, 0, sizeof buffer);
    return true;
}
} // namespace

bool RestoreCommand::isRestoreOption(const char *argument)
{
    return argument && std::strcmp(argument, kRestoreOption) == 0;
}

bool RestoreCommand::parse(int argc, char **argv, QString *error)
{
    *this = RestoreCommand();
    bool optionsEnd = false;
    for (int i = 2; i < argc; ++i) {
        const char *argument = argv[i];
        const bool option = !optionsEnd && argument[0] == '-';
        // After "--", every argument counts as an archive or an entry, so an entry whose name
        // starts with "-" can still be selected.
        if (option && std::strcmp(argument, "--") == 0) {
            optionsEnd = true;
        } else if (option && std::strcmp(argument, "--to") == 0) {
            if (i + 1 >= argc) {
                *error = QStringLiteral("--to needs a folder");
                return false;
            }
            // The folder is taken even when it starts with "-", because the argument after "--to"
            // is never tested as an option.
            m_target = QFile::decodeName(argv[++i]);
        } else if (option && std::strcmp(argument, "--existing") == 0) {
            // The policy is checked before i moves past it, so "--existing" at the end of the line
            // and an unknown policy give the same error.
            if (i + 1 >= argc || !parseExisting(argv[i + 1], &m_existing)) {
                *error = QStringLiteral("--existing needs skip, overwrite, older or rename");
                return false;
            }
            ++i;
        } else if (option && std::strcmp(argument, "--password-stdin") == 0) {
            m_passwordFromInput = true;
        } else if (option && std::strcmp(argument, "--as-of-run") == 0) {
            m_asOfRun = true;
        } else if (option) {
            *error = QStringLiteral("unknown option %1").arg(QString::fromLocal8Bit(argument));
            return false;
        } else if (m_archive.isEmpty()) {
            // The first plain argument is the archive and every later one is an entry. Entries
            // stay as raw bytes so that they compare with entry names byte for byte.
            m_archive = QFile::decodeName(argument);
        } else {
            m_selection << QByteArray(argument);
        }
    }
    if (m_archive.isEmpty()) {
        *error = QStringLiteral("--restore needs an archive");
        return false;
    }
    // The program moves to its own folder when it starts: names given
    // relative to the folder it was started in are made absolute now.
    const QDir current = QDir::current();
    m_archive = current.absoluteFilePath(m_archive);
    // If the program was started in /home/u, "--to out" gives /home/u/out. Without --to the target
    // is /home/u itself.
    m_target = m_target.isEmpty() ? current.absolutePath() : current.absoluteFilePath(m_target);
    return true;
}

int RestoreCommand::run(std::FILE *input) const
{
    ArchiveRestore restore(m_archive);
    QString error;
    if (!restore.open(&error)) {
        printError(error);
        return ArchiveUnreadable;
    }
    // The tree as of a run needs the archive's manifest, encrypted with the
    // rest.
    QByteArray password;
    // Standard input is read only when the archive needs a password, so a script that supplies
    // none for a plain archive is never blocked on input.
    if (restore.isEncrypted(m_asOfRun ? QList<QByteArray>() : m_selection)) {
        if (!m_passwordFromInput) {
            printError(
                tr("%1 is encrypted: give its password with %2.")
                    .arg(QDir::toNativeSeparators(m_archive), QStringLiteral("--password-stdin")));
            return WrongPassword;
        }
        if (!readPassword(input, &password)) {
            printError(tr("No password could be read from standard input."));
            return WrongPassword;
        }
        restore.setPassword(password);
    }
    std::unique_ptr<ChainRestore> chain;
    if (m_asOfRun) {
        const BackupHistory history(BackupHistory::defaultDatabaseFile());
        ArchiveChain archives(&history);
        // The chain receives the same password as the archive named on the command line.
        archives.setPassword(password);
        switch (archives.build(m_archive, &error)) {
        case ArchiveChain::Built:
            break;
        case ArchiveChain::WrongPassword:
            printError(error);
            return WrongPassword;
        case ArchiveChain::ArchiveUnreadable:
        case ArchiveChain::NoManifest:
        case ArchiveChain::BadManifest:
            printError(error);
            return ArchiveUnreadable;
        }
        // A broken chain is reported but does not stop the restore. The files it cannot supply are
        // expected to appear among the failures reported at the end.
        if (!archives.brokenBecause().isEmpty())
            printError(tr("The chain is incomplete: %1").arg(archives.brokenBecause()));
        chain = std::make_unique<ChainRestore>(archives);
    }

    RestoreRequest request;
    request.target = m_target;
    request.existing = m_existing;
    request.selection = m_selection;
    RestoreReport report;
    g_cancelled.store(false);
    // The handlers are in place only while the restore runs, and the previous ones come back
    // afterwards, so an interrupt outside this span keeps its usual effect.
    auto previousInt = std::signal(SIGINT, cancelRestore);
    auto previousTerm = std::signal(SIGTERM, cancelRestore);
    const ArchiveRestore::Result result =
        chain ? chain->restore(request, &g_cancelled, ArchiveRestore::Progress(), &report, &error)
              : restore.restore(request, &g_cancelled, ArchiveRestore::Progress(), &report, &error);
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);

    switch (result) {
    case ArchiveRestore::ArchiveUnreadable:
        printError(error);
        return ArchiveUnreadable;
    case ArchiveRestore::WrongPassword:
        printError(error);
        return WrongPassword;
    // An unusable target still ends with SomeNotRestored, because the archive itself could be
    // read.
    case ArchiveRestore::TargetUnusable:
        printError(error);
        return SomeNotRestored;
    case ArchiveRestore::Finished:
        break;
    }
    for (const RestoreFailure &failure : report.notRestored) {
        std::fprintf(stderr, "vaultwise: not restored: %s: %s\n",
                     printableName(failure.name).constData(),
                     failure.reason.toLocal8Bit().constData());
    }
    bool missing = false;
    // Each selected name that matches no entry under ArchiveRestore::isSelected is reported
    // separately, since it can never show up among the report's failures. The check runs over
    // entries times selected names.
    for (const QByteArray &chosen : m_selection) {
        bool found = false;
        for (const ArchiveEntry &entry : chain ? chain->entries() : restore.entries())
            found = found || ArchiveRestore::isSelected(entry.name, {chosen});
        if (!found) {
            missing = true;
            const QString reason = chain ? tr("the tree as of that run holds no such file")
                                         : tr("the archive holds no such entry");
            std::fprintf(stderr, "vaultwise: not restored: %s: %s\n",
                         printableName(chosen).constData(), reason.toLocal8Bit().constData());
        }
    }
    if (report.cancelled)
        printError(tr("The restore was stopped; the file being written was removed."));
    // The count goes to standard output even after a failure or a cancel, so a script always finds
    // it there.
    std::printf("%s\n", tr("Files restored: %1").arg(report.restored).toLocal8Bit().constData());
    std::fflush(stdout);
    std::fflush(stderr);
    // One failure, one missing name or a cancel is enough to give exit code 4.
    return report.notRestored.isEmpty() && !missing && !report.cancelled ? AllRestored
                                                                         : SomeNotRestored;
}

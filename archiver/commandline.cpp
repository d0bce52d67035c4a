/*
 * Turns the bytes of the archiver's command line into an ArchiveRequest in three stages. decode
 * picks a text encoding, tokenize splits the text into blank-separated tokens with double-quote
 * grouping, and parse reads the first token as the command and sorts the rest into switches, the
 * list file, the archive name and the base folder. parse clears the request before filling it, and
 * every failure returns false with a message in `error`. A per-command check then makes sure the
 * command has what it needs.
 */
#include "commandline.h"

#include "archiveplan.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace {

// Module used when -sfx is given with nothing after it.
const QString kDefaultModule = QStringLiteral("7z.sfx");

QString unixSeparators(QString path)
{
    // Backslashes become slashes, e.g. "dir\sub\" gives "dir/sub/", so later tests for a trailing
    // '/' also catch names written with backslashes.
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\n');
}

} // namespace

QString CommandLine::decode(const QByteArray &bytes)
{
    // Being stateless, the decoder's hasError after this single call tells whether the whole input
    // was valid UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // When Shift-JIS is not available, Latin-1 is used instead: it maps each byte to one character
    // and cannot fail.
    QStringDecoder shiftJis("Shift-JIS");
    if (!shiftJis.isValid())
        return QString::fromLatin1(bytes);
    return shiftJis.decode(bytes);
}

bool CommandLine::tokenize(const QString &line, QStringList *tokens, QString *error)
{
    tokens->clear();
    QString token;
    bool inToken = false;
    bool quoted = false;
    // Quotes can open and close anywhere inside a token, so a"b c"d is the single token "ab cd";
    // inside quotes, a doubled quote adds one quote and skips the second.
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c != QLatin1Char('"')) {
                token += c;
            } else if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                token += c;
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            // Set here so that a bare "" still yields an empty token.
            inToken = true;
        } else if (isBlank(c)) {
            // A run of blanks gives no empty tokens, because inToken is already false after the
            // first blank.
            if (inToken)
                tokens->append(token);
            token.clear();
            inToken = false;
        } else {
            token += c;
            inToken = true;
        }
    }
    if (quoted) {
        *error = QStringLiteral("Unclosed quote in the command line");
        return false;
    }
    // The last token has no blank after it, so it is only appended here.
    if (inToken)
        tokens->append(token);
    return true;
}

bool CommandLine::parse(const QString &line, ArchiveRequest *request, QString *error)
{
    *request = ArchiveRequest();
    QStringList tokens;
    if (!tokenize(line, &tokens, error))
        return false;
    if (tokens.isEmpty()) {
        *error = QStringLiteral("Empty command line");
        return false;
    }
    if (!parseCommand(tokens.first(), request, error))
        return false;
    for (qsizetype i = 1; i < tokens.size(); ++i) {
        const QString &token = tokens.at(i);
        // A lone "-" is not a switch; it falls through and can become the archive name.
        if (token.startsWith(QLatin1Char('-')) && token.size() > 1) {
            if (!parseSwitch(token, request, error))
                return false;
        } else if (token.startsWith(QLatin1Char('@'))) {
            if (!request->listFile.isEmpty()) {
                *error = QStringLiteral("More than one list file");
                return false;
            }
            request->listFile = unixSeparators(token.mid(1));
            if (request->listFile.isEmpty()) {
                *error = QStringLiteral("Empty list file name");
                return false;
            }
        } else if (request->archivePath.isEmpty() && !token.isEmpty()) {
            request->archivePath = unixSeparators(token);
        } else if (token.endsWith(QLatin1Char('\\')) || token.endsWith(QLatin1Char('/'))) {
            if (!request->baseFolder.isEmpty()) {
                *error = QStringLiteral("More than one base folder");
                return false;
            }
            request->baseFolder = unixSeparators(token);
        } else {
            *error = QStringLiteral("Unexpected name (only a list file is read): ") + token;
            return false;
        }
    }
    if (request->archivePath.isEmpty()) {
        *error = QStringLiteral("No archive name");
        return false;
    }
    // Checked after separators are converted, so "x\" is refused as well.
    if (request->archivePath.endsWith(QLatin1Char('/'))) {
        *error = QStringLiteral("The archive name is a folder: ") + request->archivePath;
        return false;
    }
    if (request->command == ArchiveRequest::Command::Test)
        return checkTest(*request, error);
    return checkAdd(*request, error);
}

bool CommandLine::parseCommand(const QString &name, ArchiveRequest *request, QString *error)
{
    // Commands are matched without regard to case, so "A" and "T" also work.
    if (name.compare(QLatin1String("a"), Qt::CaseInsensitive) == 0) {
        request->command = ArchiveRequest::Command::Add;
        return true;
    }
    if (name.compare(QLatin1String("t"), Qt::CaseInsensitive) == 0) {
        request->command = ArchiveRequest::Command::Test;
        return true;
    }
    *error = QStringLiteral("Unsupported command: ") + name;
    return false;
}

bool CommandLine::checkAdd(const ArchiveRequest &request, QString *error)
{
    if (request.listFile.isEmpty()) {
        *error = QStringLiteral("No list file");
        return false;
    }
    return true;
}

bool CommandLine::checkTest(const ArchiveRequest &request, QString *error)
{
    // Other switches, such as -p or -mem, are still allowed with t.
    if (!request.listFile.isEmpty() || !request.baseFolder.isEmpty() || request.selfExtracting) {
        *error = QStringLiteral("The t command takes an archive and a password only");
        return false;
    }
    return true;
}

bool CommandLine::parseSwitch(const QString &token, ArchiveRequest *request, QString *error)
{
    const QString name = token.mid(1);
    // -tzip and -r- are accepted and change nothing in the request.
    if (name.compare(QLatin1String("tzip"), Qt::CaseInsensitive) == 0)
        return true;
    if (name.compare(QLatin1String("r-"), Qt::CaseInsensitive) == 0)
        return true;
    if (name.compare(QLatin1String("scsUTF-8"), Qt::CaseInsensitive) == 0) {
        request->listEncoding = ArchiveRequest::ListEncoding::Utf8;
        return true;
    }
    if (name.compare(QLatin1String("scsBYTES"), Qt::CaseInsensitive) == 0) {
        request->listEncoding = ArchiveRequest::ListEncoding::Bytes;
        return true;
    }
    if (name.compare(QLatin1String("mem=ZipCrypto"), Qt::CaseInsensitive) == 0) {
        request->encryption = ArchiveRequest::Encryption::ZipCrypto;
        return true;
    }
    if (name.compare(QLatin1String("mem=AES256"), Qt::CaseInsensitive) == 0) {
        request->encryption = ArchiveRequest::Encryption::Aes256;
        return true;
    }
    if (name.startsWith(QLatin1String("ae"), Qt::CaseInsensitive)) {
        // The entry name comes first: it holds no "=", the file may.
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        const QByteArray entry =
            equals > 2 ? unixSeparators(name.mid(2, equals - 2)).toUtf8() : QByteArray();
        const QString file = equals > 2 ? unixSeparators(name.mid(equals + 1)) : QString();
        if (entry.isEmpty() || file.isEmpty() || !request->extraEntryFile.isEmpty()) {
            *error = QStringLiteral("Malformed or repeated -ae switch: ") + token;
            return false;
        }
        // The name goes into the archive as it stands: one that would lead
        // out of the folder it is extracted to is refused, as are empty and
        // "." parts, which no listed file's name has.
        if (!ArchivePlan::isArchiveName(entry)) {
            *error = QStringLiteral("The -ae entry name is not a relative name without empty, "
                                    "\".\" or \"..\" parts: ") +
                     token;
            return false;
        }
        request->extraEntryName = entry;
        // Made absolute against the working directory at the time of parsing.
        request->extraEntryFile = QFileInfo(file).absoluteFilePath();
        return true;
    }
    // The exact "scs…" matches above come first, so only "sfx…" reaches this prefix test;
    // "-sfxmy.sfx" gives the module "my.sfx".
    if (name.startsWith(QLatin1String("sfx"), Qt::CaseInsensitive)) {
        request->selfExtracting = true;
        const QString module = unixSeparators(name.mid(3));
        request->sfxModule = module.isEmpty() ? kDefaultModule : module;
        return true;
    }
    if (name.startsWith(QLatin1Char('p'), Qt::CaseInsensitive)) {
        // Everything after "p" is the password, as UTF-8 bytes; a bare "-p" is refused.
        request->password = name.mid(1).toUtf8();
        request->encrypted = true;
        if (request->password.isEmpty()) {
            *error = QStringLiteral("Empty password");
            return false;
        }
        return true;
    }
    *error = QStringLiteral("Unsupported switch: ") + token;
    return false;
}

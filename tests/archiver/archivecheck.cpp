/*
 * Runs the external readers unzip, 7zz and bsdtar on an archive through ExternalTool::run and
 * turns each run into text: empty on success, else the tool, its exit code and the tail of its
 * output. testAll runs unzip first and then hands over to testWithoutUnzip, which runs 7zz and
 * then bsdtar; each later tool runs only when the earlier ones passed. refuses inverts the test.
 * names and technicalListing return the raw output without looking at exit codes. The extract
 * methods unpack into a folder.
 */
#include "archivecheck.h"

#include "externaltool.h"

#include <QDir>

namespace {

// unzip takes the password as a separate argument after -P; an empty password adds nothing, so
// unzip runs without one.
QStringList unzipPassword(const QString &password)
{
    return password.isEmpty() ? QStringList() : QStringList{QStringLiteral("-P"), password};
}

QString sevenZipPassword(const QString &password)
{
    // Without a password 7zz would ask for one; an unused one does no harm.
    return QStringLiteral("-p") + (password.isEmpty() ? QStringLiteral("unused") : password);
}

// Only the exit code decides. Zero gives an empty text. Anything else, including the -1
// ExternalTool reports when a tool could not start or timed out, gives a text such as "7zz t
// failed (2): " followed by at most the last 2000 bytes of the merged output.
QString failure(const QString &what, const ExternalTool::Result &result)
{
    if (result.exitCode == 0)
        return QString();
    return QStringLiteral("%1 failed (%2): %3")
        .arg(what)
        .arg(result.exitCode)
        .arg(QString::fromUtf8(result.output.right(2000)));
}

} // namespace

QString ArchiveCheck::testAll(const QString &archive, const QString &password)
{
    const QString error =
        failure(QStringLiteral("unzip -t"),
                ExternalTool::run(QStringLiteral("unzip"), QStringList{QStringLiteral("-t")} +
                                                               unzipPassword(password) +
                                                               QStringList{archive}));
    // A failing unzip ends the check here, so 7zz and bsdtar run only after unzip accepted the
    // archive.
    return error.isEmpty() ? testWithoutUnzip(archive, password) : error;
}

QString ArchiveCheck::testWithoutUnzip(const QString &archive, const QString &password)
{
    QString error =
        failure(QStringLiteral("7zz t"),
                ExternalTool::run(QStringLiteral("7zz"),
                                  {QStringLiteral("t"), sevenZipPassword(password), archive}));
    if (error.isEmpty())
        error =
            failure(QStringLiteral("bsdtar -tf"),
                    ExternalTool::run(QStringLiteral("bsdtar"), {QStringLiteral("-tf"), archive}));
    return error;
}

QString ArchiveCheck::refuses(const QString &archive, const QString &wrongPassword)
{
    const ExternalTool::Result unzip = ExternalTool::run(
        QStringLiteral("unzip"),
        QStringList{QStringLiteral("-t")} + unzipPassword(wrongPassword) + QStringList{archive});
    // Only an exit code of zero counts as acceptance, and 7zz is run only when unzip already
    // refused.
    if (unzip.exitCode == 0)
        return QStringLiteral("unzip accepted a wrong password");
    const ExternalTool::Result sevenZip = ExternalTool::run(
        QStringLiteral("7zz"), {QStringLiteral("t"), sevenZipPassword(wrongPassword), archive});
    if (sevenZip.exitCode == 0)
        return QStringLiteral("7zz accepted a wrong password");
    return QString();
}

QStringList ArchiveCheck::names(const QString &archive)
{
    const ExternalTool::Result result =
        ExternalTool::run(QStringLiteral("bsdtar"), {QStringLiteral("-tf"), archive});
    // The exit code is not looked at: every non-empty line of bsdtar's output becomes one name.
    return QString::fromUtf8(result.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString ArchiveCheck::extract(const QString &archive, const QString &password,
                              const QString &folder)
{
    // -o overwrites existing files without asking and -q keeps unzip quiet; the target folder goes
    // after the archive, behind -d.
    return failure(QStringLiteral("unzip -d"),
                   ExternalTool::run(QStringLiteral("unzip"),
                                     QStringList{QStringLiteral("-o"), QStringLiteral("-q")} +
                                         unzipPassword(password) +
                                         QStringList{archive, QStringLiteral("-d"), folder}));
}

QString ArchiveCheck::technicalListing(const QString &archive, const QString &password)
{
    return QString::fromUtf8(
        ExternalTool::run(QStringLiteral("7zz"), {QStringLiteral("l"), QStringLiteral("-slt"),
                                                  sevenZipPassword(password), archive})
            .output);
}

QString ArchiveCheck::extractWith(Reader reader, const QString &archive, const QString &password,
                                  const QString &folder)
{
    // The folder is made before either reader runs, and a failure to make it is reported without
    // running any tool.
    if (!QDir().mkpath(folder))
        return QStringLiteral("Cannot make ") + folder;
    if (reader == Reader::SevenZip)
        return failure(
            QStringLiteral("7zz x"),
            ExternalTool::run(QStringLiteral("7zz"), {QStringLiteral("x"), QStringLiteral("-y"),
                                                      sevenZipPassword(password),
                                                      QStringLiteral("-o") + folder, archive}));
    QStringList arguments;
    // bsdtar gets --passphrase only for a non-empty password.
    if (!password.isEmpty())
        arguments << QStringLiteral("--passphrase") << password;
    arguments << QStringLiteral("-xf") << archive << QStringLiteral("-C") << folder;
    return failure(QStringLiteral("bsdtar -x"),
                   ExternalTool::run(QStringLiteral("bsdtar"), arguments));
}

#include "targetfile.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kAttempts = 64;

} // namespace

TargetFile::TargetFile(const QString &finalPath) : m_finalPath(finalPath) {}

TargetFile::~TargetFile()
{
    if (!m_committed)
        discard();
}

bool TargetFile::create(bool executable, QString *error)
{
    const QFileInfo target(m_finalPath);
    const QString prefix =
        target.absolutePath() + QLatin1String("/.") + target.fileName() + QLatin1Char('.');
    int fd = -1;
    int reason = 0;
    for (int attempt = 0; attempt < kAttempts && fd < 0; ++attempt) {
        const QString candidate = prefix +
                                  QString::number(QRandomGenerator::global()->generate(), 36) +
                                  QLatin1String(".tmp");
        fd = ::open(QFile::encodeName(candidate).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                    executable ? 0777 : 0666);
        reason = errno;
        if (fd >= 0)
            m_temporaryPath = candidate;
        else if (reason != EEXIST)
            break;
    }
    if (fd < 0) {
        *error = QStringLiteral("Cannot create the archive in %1: %2")
                     .arg(target.absolutePath(), qt_error_string(reason));
        return false;
    }
    if (!m_file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = QStringLiteral("Cannot open %1: %2").arg(m_temporaryPath, m_file.errorString());
        discard();
        return false;
    }
    return true;
}

bool TargetFile::commit(QString *error)
{
    if (!m_file.flush()) {
        *error = QStringLiteral("Cannot write the archive: ") + m_file.errorString();
        return false;
    }
    m_file.close();
    if (m_file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("Cannot write the archive: ") + m_file.errorString();
        return false;
    }
    if (::rename(QFile::encodeName(m_temporaryPath).constData(),
                 QFile::encodeName(m_finalPath).constData()) != 0) {
        *error = QStringLiteral("Cannot name the archive %1: %2")
                     .arg(m_finalPath, qt_error_string(errno));
        return false;
    }
    m_committed = true;
    return true;
}

void TargetFile::discard()
{
    m_file.close();
    if (!m_temporaryPath.isEmpty())
        ::unlink(QFile::encodeName(m_temporaryPath).constData());
    m_temporaryPath.clear();
}

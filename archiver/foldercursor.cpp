/*
 * Splits a file path into an open folder and the name of its last part, and keeps that folder's
 * O_PATH descriptor with its base and bytes so the next path in the same folder reuses it. The
 * cursor owns that descriptor: it closes it when another folder is needed, and on destruction.
 */
#include "foldercursor.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

// Folder parts up to this length are opened in one piece (PATH_MAX is 4096).
constexpr qsizetype kFolderLimit = 4000;

} // namespace

FolderCursor::~FolderCursor()
{
    close();
}

void FolderCursor::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_folder.clear();
}

int FolderCursor::folderOf(int baseFd, QByteArrayView path, const char **name)
{
    // slash 0 is an absolute path and -1 no folder at all; both get -1.
    const qsizetype slash = path.lastIndexOf('/');
    if (slash <= 0 || slash >= kFolderLimit)
        return -1;
    *name = path.data() + slash + 1;
    const QByteArrayView folder = path.first(slash);
    if (m_fd >= 0 && baseFd == m_baseFd && folder == QByteArrayView(m_folder))
        return m_fd;
    close();
    m_folder = folder.toByteArray();
    m_baseFd = baseFd;
    // O_PATH is enough, since the descriptor only serves as the base of *at calls.
    m_fd = ::openat(baseFd, m_folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        m_folder.clear();
    return m_fd;
}

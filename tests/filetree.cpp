/*
 * Creates and reads back file trees by raw byte paths with folder-relative POSIX calls, so neither
 * path length nor names that are not UTF-8 get in the way. makeFile writes a file with the mode
 * and time kFileMode and kFileTime, building its folders one level at a time; collectTree walks a
 * folder into a Tree keyed by byte path, holding each file's mode, time and content; describe
 * turns a Tree into text for failure messages.
 */
#include "filetree.h"

#include <QFile>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Creates `path` (bytes, "/" between folders, any length) below `root`, one
// folder at a time so that no path length limit applies.
bool makeFile(const QString &root, const QByteArray &path, const QByteArray &content)
{
    int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY);
    const QList<QByteArray> parts = path.split('/');
    // Every part but the last is a folder; mkdirat's error is ignored so that folders that already
    // exist are fine, and a failed openat leaves fd at -1, which ends the loop.
    for (qsizetype i = 0; fd >= 0 && i + 1 < parts.size(); ++i) {
        ::mkdirat(fd, parts.at(i).constData(), 0755);
        const int next = ::openat(fd, parts.at(i).constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    if (fd < 0)
        return false;
    const int file =
        ::openat(fd, parts.last().constData(), O_WRONLY | O_CREAT | O_TRUNC, kFileMode);
    bool ok = file >= 0 &&
              ::write(file, content.constData(), size_t(content.size())) == ssize_t(content.size());
    const struct timespec times[2] = {{kFileTime, 0}, {kFileTime, 0}};
    // fchmod sets the mode again because the umask can trim the mode given to openat.
    ok = ok && ::fchmod(file, kFileMode) == 0 && ::futimens(file, times) == 0;
    if (file >= 0)
        ::close(file);
    ::close(fd);
    return ok;
}

namespace {
// Every regular file below the folder `fd`, by its path in bytes.
void collect(int fd, const QByteArray &prefix, Tree *tree)
{
    // fdopendir takes over fd, and closedir below closes it; each child folder's descriptor is
    // closed in its own call in the same way.
    DIR *dir = ::fdopendir(fd);
    if (dir == nullptr)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat info;
        // Links are not followed, so a link is recorded as not a regular file and a loop cannot
        // recurse.
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            const int child = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY);
            if (child >= 0)
                collect(child, prefix + name + '/', tree);
        } else if (S_ISREG(info.st_mode)) {
            Extracted file;
            file.mode = int(info.st_mode & 07777);
            file.modified = info.st_mtime;
            const int in = ::openat(::dirfd(dir), entry->d_name, O_RDONLY);
            char buffer[65536];
            ssize_t got = 0;
            while (in >= 0 && (got = ::read(in, buffer, sizeof buffer)) > 0)
                file.content.append(buffer, got);
            if (in >= 0)
                ::close(in);
            tree->insert(prefix + name, file);
        } else {
            // Links, FIFOs and other kinds are still listed, with a marker as content and mode and
            // time 0.
            tree->insert(prefix + name, Extracted{"(not a regular file)", 0, 0});
        }
    }
    ::closedir(dir);
}
} // namespace

Tree collectTree(const QString &folder)
{
    Tree tree;
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0)
        collect(fd, QByteArray(), &tree);
    return tree;
}

QByteArray describe(const Tree &tree)
{
    QByteArray text;
    for (auto it = tree.constBegin(); it != tree.constEnd(); ++it)
        text += it.key().left(120).toPercentEncoding("/") + " (" +
                QByteArray::number(it.key().size()) + " bytes) mode " +
                QByteArray::number(it->mode, 8) + " time " + QByteArray::number(it->modified) +
                " content " + it->content.left(40) + '\n';
    return text;
}

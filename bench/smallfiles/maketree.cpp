// Makes the small-file tree of the small-file benchmark: `files` files of 30
// to 60 bytes of text, spread evenly over 1,000 folders (10 top folders of
// 100 each). Plain system calls, so that a million files take seconds.
// Usage: vw_smallfiles_tree <root> <files>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const int kTopFolders = 10;
const int kFoldersPerTop = 100;

bool makeFolder(const char *path)
{
    if (::mkdir(path, 0755) == 0 || errno == EEXIST)
        return true;
    std::fprintf(stderr, "cannot make %s: %s\n", path, std::strerror(errno));
    return false;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "Usage: %s <root> <files>\n", argv[0]);
        return 2;
    }
    const char *root = argv[1];
    const long files = std::strtol(argv[2], nullptr, 10);
    const int folders = kTopFolders * kFoldersPerTop;
    if (files <= 0 || !makeFolder(root))
        return 1;
    char path[4096];
    char text[128];
    for (int folder = 0; folder < folders; ++folder) {
        const int top = folder / kFoldersPerTop;
        std::snprintf(path, sizeof path, "%s/top%02d", root, top);
        if (!makeFolder(path))
            return 1;
        std::snprintf(path, sizeof path, "%s/top%02d/folder%03d", root, top,
                      folder % kFoldersPerTop);
        if (!makeFolder(path))
            return 1;
        const long first = files * folder / folders;
        const long last = files * (folder + 1) / folders;
        for (long file = first; file < last; ++file) {
            std::snprintf(path, sizeof path, "%s/top%02d/folder%03d/note%07ld.txt", root, top,
                          folder % kFoldersPerTop, file);
            // 30 to 60 bytes: a line that differs from file to file.
            const int length =
                std::snprintf(text, sizeof text, "note %ld of folder %d%.*s\n", file, folder,
                              int(file % 31), "..............................");
            const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 || ::write(fd, text, size_t(length)) != length || ::close(fd) != 0) {
                std::fprintf(stderr, "cannot write %s: %s\n", path, std::strerror(errno));
                return 1;
            }
        }
    }
    return 0;
}

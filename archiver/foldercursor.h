#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Keeps the folder of the last file looked up open, so that the files after
// it in the same folder (a list in walk order holds a folder's files
// together) are found by their own name in it rather than by their whole
// path from the base folder, which the system would walk folder by folder
// for each file again. One per thread.
class FolderCursor final
{
public:
    FolderCursor() = default;
    ~FolderCursor();
    FolderCursor(const FolderCursor &) = delete;
    FolderCursor &operator=(const FolderCursor &) = delete;

    // The open folder that holds `path` (relative to `baseFd`), with `*name`
    // pointing at the path's last part (the path's bytes must be followed by
    // a zero byte). -1 for a path directly below `baseFd`, one whose folders
    // are too long to open in one piece, or one whose folder cannot be
    // opened: the whole path is then to be used, which also gives the
    // reason of a failure.
    int folderOf(int baseFd, QByteArrayView path, const char **name);

private:
    void close();

    int m_baseFd = -1;
    QByteArray m_folder;
    int m_fd = -1;
};

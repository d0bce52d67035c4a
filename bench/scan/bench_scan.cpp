// Scan benchmark: a generated tree of 100,000 files in 5,000 folders, walked
// and classified by the backup scan with a dozen rules, against a bare walk
// of the same tree with the same listing flags and no rules, and `find`.
// Usage: bench_scan [tree folder]   (the tree is made once and reused)
#include "engine/backuppreview.h"
#include "engine/vbackupper.h"
#include "project/vproject.h"
#include "settings/vsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>

namespace {
// 5,000 folders of 20 files each make the 100,000 files; each timing is the best of kRounds runs.
const int kFolders = 5000;
const int kFilesPerFolder = 20;
const int kRounds = 5;

// Creates empty files only, since the walks list and classify files without reading them. Folder f
// goes to top(f/100)/mid((f/10)%10)/leaf(f%10), so f = 1234 lands in top12/mid3/leaf4 and f = 4999
// in top49/mid9/leaf9.
void makeTree(const QString &root)
{
    // File i takes extension i % 8, so in each folder of 20 the first four extensions get three
    // files each and the last four get two each.
    const char *const extensions[] = {".txt", ".cpp", ".h", ".bak", ".tmp", ".doc", ".png", ".o"};
    for (int f = 0; f < kFolders; ++f) {
        // 50 top folders of 10 sub-folders of 10 leaves.
        const QString folder = QStringLiteral("%1/top%2/mid%3/leaf%4")
                                   .arg(root)
                                   .arg(f / 100)
                                   .arg((f / 10) % 10)
                                   .arg(f % 10);
        QDir().mkpath(folder);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            QFile file(folder +
                       QStringLiteral("/file%1%2").arg(i).arg(QLatin1String(extensions[i % 8])));
            // Opening for writing creates the file empty; the QFile closes it when it leaves
            // scope.
            file.open(QIODevice::WriteOnly);
        }
    }
}

// The least any walk must do: readdir on every folder, d_type for the kind.
qsizetype bareWalk(int parent, const char *name)
{
    // Each folder is opened relative to its parent's descriptor, so no full paths are built; a
    // folder that cannot be opened adds nothing.
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (dir == nullptr)
        return 0;
    qsizetype count = 0;
    while (const dirent *entry = ::readdir(dir)) {
        // Skips "." and "..", and with them every hidden entry.
        if (entry->d_name[0] == '.')
            continue;
        // Only entries whose d_type says directory or regular file are followed or counted; other
        // kinds, symbolic links among them, add nothing.
        if (entry->d_type == DT_DIR)
            count += bareWalk(::dirfd(dir), entry->d_name);
        else if (entry->d_type == DT_REG)
            ++count;
    }
    ::closedir(dir);
    return count;
}

// Runs `run` kRounds times and returns the fastest time in milliseconds, so a slow round, such as
// one that first fills the file system cache, does not count.
template <typename F> double bestOf(F run)
{
    double best = 1e300;
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        // Nanoseconds divided by 1e6 give milliseconds: 12,345,678 ns reads as 12.3 ms.
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    // Points the data home at the temporary folder, so whatever is kept there during the benchmark
    // goes away with it.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : QDir::tempPath() + QStringLiteral("/vaultwise-bench-tree");
    // top49 is the last top folder makeTree creates (4999 / 100), so its presence is taken to mean
    // a tree already made, and any tree that got that far is reused as it is.
    if (!QFileInfo::exists(root + QStringLiteral("/top49"))) {
        std::printf("making %d files in %d folders under %s\n", kFolders * kFilesPerFolder,
                    kFolders, qPrintable(root));
        makeTree(root);
    }

    // The settings file also lives in the temporary home.
    VSettings *settings = VSettings::instance(home.path() + QStringLiteral("/Vaultwise.ini"));
    VProject project(QString(), settings);
    ProjectRecord record = project.record();
    record.RootFolder = root;
    // The rules mix file patterns, folder names and include overrides; some match folders the tree
    // has, such as mid3, leaf7 and top4/mid3, and others match nothing in it.
    record.rule.FolderNest = true;
    record.rule.Excludes = QStringLiteral("*.bak,*.tmp,*.o,*~,*/cache/*,top1/*.png");
    record.rule.ExcludeFolders = QStringLiteral("mid3,leaf7,build,.git");
    record.rule.Includes = QStringLiteral("*/keep/*,top2/mid3/*.txt");
    record.rule.IncludeFolders = QStringLiteral("top4/mid3");
    project.setRecord(record);
    VBackupper backupper(&project, 0, QString());

    qsizetype bareCount = 0, kept = 0;
    const QByteArray rootBytes = QFile::encodeName(root);
    // AT_FDCWD makes a relative root resolve against the working folder, the same way the scan and
    // find see it.
    const double bare = bestOf([&] { bareCount = bareWalk(AT_FDCWD, rootBytes.constData()); });
    const double scan = bestOf([&] {
        PathList list;
        // The list is made anew each round, so `kept` holds the count from the last round.
        backupper.scan(list, root);
        kept = list.size();
    });
    const double find = bestOf([&] {
        QProcess p;
        p.start(QStringLiteral("find"), {root, QStringLiteral("-type"), QStringLiteral("f")});
        // -1 waits with no time limit; the output of find is never read.
        p.waitForFinished(-1);
    });
    std::printf("files walked      %lld, kept by the rules %lld\n", qlonglong(bareCount),
                qlonglong(kept));
    std::printf("bare readdir walk %8.1f ms\n", bare);
    // A ratio above 1 means the scan took longer than the other walk.
    std::printf("scan + classify   %8.1f ms   ratio to bare walk %.2f\n", scan, scan / bare);
    std::printf("find -type f      %8.1f ms   ratio scan/find %.2f\n", find, scan / find);
    // The window's preview after a rule change: the same walk on a thread of
    // its own, with each kept file's size.
    qint64 previewed = 0;
    // Each round makes a new BackupPreview and runs a local event loop until totalsReady quits it,
    // so the time covers the start, the walk and the delivery of the totals.
    const double preview = bestOf([&] {
        BackupPreview counter;
        QEventLoop loop;
        QObject::connect(&counter, &BackupPreview::totalsReady, &loop,
                         [&](const BackupScan::Totals &totals) {
                             previewed = totals.files;
                             loop.quit();
                         });
        counter.start(project.record());
        loop.exec();
    });
    std::printf("preview count     %8.1f ms   %lld files kept (target: 100,000 files within "
                "1000 ms)\n",
                preview, qlonglong(previewed));
    delete settings;
    return 0;
}

/*
 * Installs the build into a temporary prefix with cmake once in initTestCase, then each test
 * checks the installed tree. The checks cover files and their executable bits, data files matching
 * the build's copies, the bin symlink, the desktop entry, help pages and their internal links,
 * translation loading and use of the installed archiver library. All tests share m_prefix, so they
 * depend on initTestCase having succeeded. Tests that run the program first create a TestHome and
 * write their settings under its dataFolder.
 */
#include "archivecheck.h"
#include "externaltool.h"
#include "testsupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QTranslator>
#include <QtTest>

namespace {
// Whether the page exists and, for a fragment, holds an element with that id.
bool hasSection(const QString &page, const QString &fragment)
{
    // The file is read before the existence check, but a missing page still gives false. An empty
    // fragment means only existence counts; fragment "modify" requires the bytes id="modify"
    // somewhere in the page.
    const QByteArray text = readFile(page);
    return QFileInfo(page).isFile() &&
           (fragment.isEmpty() || text.contains(QByteArray("id=\"" + fragment.toUtf8() + '"')));
}
} // namespace

// Installs the build into a temporary prefix, as "make install" does, and
// runs the installed program from there: it must find its archiver library,
// the self-extractor module, translations and help in its own folder.
class TestInstall : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void installedFiles_data();
    void installedFiles();
    void commandLinkRunsTheProgram();
    void desktopEntryStartsTheInstalledProgram();
    void helpPagesHaveTheSectionsTheProgramOpens_data();
    void helpPagesHaveTheSectionsTheProgramOpens();
    void helpLinksLeadToExistingPagesAndSections_data();
    void helpLinksLeadToExistingPagesAndSections();
    void installedProgramFindsItsTranslation();
    void installedProgramBacksUpWithItsOwnLibrary();

private:
    QString prefixed(const QString &relative) const
    {
        // The relative path must not begin with a slash: "bin/vaultwise" becomes
        // "<prefix>/bin/vaultwise".
        return m_prefix.path() + QLatin1Char('/') + relative;
    }
    // The trailing slash lets callers append a page name such as "ja/edit.html" directly.
    QString helpFolder() const { return prefixed(QStringLiteral("lib/vaultwise/help/")); }

    // Held as a member so every test sees the same install; QTemporaryDir deletes the whole prefix
    // when the test object is destroyed.
    QTemporaryDir m_prefix;
};

void TestInstall::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    // VW_CMAKE and VW_BUILD_DIR come from the build; on failure cmake's output becomes the failure
    // message.
    const ExternalTool::Result install = ExternalTool::run(
        QStringLiteral(VW_CMAKE), {"--install", VW_BUILD_DIR, "--prefix", m_prefix.path()});
    QVERIFY2(install.exitCode == 0, install.output.constData());
}

void TestInstall::installedFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");
    // These rows expect the executable bit to be set; each row is named by its path.
    const char *const programs[] = {"lib/vaultwise/vaultwise", "lib/vaultwise/7z.sfx",
                                    "lib/vaultwise/7zlinux.sfx"};
    for (const char *path : programs)
        QTest::newRow(path) << QString::fromLatin1(path) << true;
    // These rows expect no executable bit, including the shared library.
    const char *const files[] = {
        "lib/vaultwise/lib7-zip32.so",
        "lib/vaultwise/vaultwise_ja.pm",
        "lib/vaultwise/qt_ja.pm",
        "lib/vaultwise/help/index.html",
        "lib/vaultwise/help/edit.html",
        "lib/vaultwise/help/tool.html",
        "lib/vaultwise/help/templateeditor.html",
        "lib/vaultwise/help/restore.html",
        "lib/vaultwise/help/help.css",
        "lib/vaultwise/help/ja/index.html",
        "lib/vaultwise/help/ja/edit.html",
        "lib/vaultwise/help/ja/tool.html",
        "lib/vaultwise/help/ja/templateeditor.html",
        "lib/vaultwise/help/ja/restore.html",
        "lib/vaultwise/help/images/main-window.png",
        "share/applications/vaultwise.desktop",
        "share/icons/hicolor/64x64/apps/vaultwise.png",
        "share/icons/hicolor/scalable/apps/vaultwise.svg",
    };
    for (const char *path : files)
        QTest::newRow(path) << QString::fromLatin1(path) << false;
}

void TestInstall::installedFiles()
{
    QFETCH(QString, path);
    const QFileInfo info(prefixed(path));
    QVERIFY2(info.isFile(), qPrintable(info.filePath()));
    // An empty file fails even though it exists.
    QVERIFY(info.size() > 0);
    QFETCH(bool, executable);
    QCOMPARE(info.isExecutable(), executable);
    // Data files beside the program are the build's own, not stale copies
    // (programs and the library may be rewritten when installed).
    const QString folder = QStringLiteral("lib/vaultwise/");
    // Only non-executable files under lib/vaultwise/ other than .so are compared. For
    // "lib/vaultwise/help/edit.html", mid strips the 14-character folder and compares with
    // VW_BIN_DIR "/help/edit.html". Files under share/ are skipped.
    if (!executable && path.startsWith(folder) && !path.endsWith(QLatin1String(".so")))
        QCOMPARE(readFile(info.filePath()),
                 readFile(QStringLiteral(VW_BIN_DIR "/") + path.mid(folder.size())));
}

void TestInstall::commandLinkRunsTheProgram()
{
    const QFileInfo link(prefixed(QStringLiteral("bin/vaultwise")));
    // bin/vaultwise must be a symlink, and its canonical path must resolve to the program inside
    // lib/vaultwise.
    QVERIFY(link.isSymLink());
    QCOMPARE(link.canonicalFilePath(),
             QFileInfo(prefixed(QStringLiteral("lib/vaultwise/vaultwise"))).canonicalFilePath());
    TestHome home;
    const ExternalTool::Result result = ExternalTool::run(link.filePath(), {"--version"});
    QCOMPARE(result.exitCode, 0);
    // The exact output, trailing newline included, is compared.
    QCOMPARE(result.output, QByteArray("Vaultwise 2.0.3\n"));
}

void TestInstall::desktopEntryStartsTheInstalledProgram()
{
    // The desktop file is read as INI, so its keys sit under the "Desktop Entry" group.
    QSettings entry(prefixed(QStringLiteral("share/applications/vaultwise.desktop")),
                    QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    QCOMPARE(entry.value(QStringLiteral("Type")).toString(), QStringLiteral("Application"));
    QCOMPARE(entry.value(QStringLiteral("Name")).toString(), QStringLiteral("Vaultwise"));
    // Split on single spaces; the entry must be exactly the absolute installed link followed by
    // %f.
    const QStringList exec = entry.value(QStringLiteral("Exec")).toString().split(QLatin1Char(' '));
    QCOMPARE(exec, QStringList({prefixed(QStringLiteral("bin/vaultwise")), "%f"}));
    // The icon is named by theme name and found in the hicolor theme.
    QCOMPARE(entry.value(QStringLiteral("Icon")).toString(), QStringLiteral("vaultwise"));
    // Running the Exec path proves that the entry's command actually starts.
    const ExternalTool::Result result = ExternalTool::run(exec.first(), {"--help"});
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.output.startsWith("Usage: vaultwise"));
}

// The pages and sections that the program's help commands open.
void TestInstall::helpPagesHaveTheSectionsTheProgramOpens_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("fragment");
    // An empty second column means the page only has to exist.
    const char *const pages[][2] = {{"index.html", ""},
                                    {"edit.html", "modify"},
                                    {"tool.html", "setting"},
                                    {"templateeditor.html", ""},
                                    {"restore.html", ""}};
    // The English pages, and the Japanese ones opened with the Japanese interface.
    for (const char *language : {"", "ja/"}) {
        for (const auto &page : pages) {
            // Each page is paired with "" and "ja/", giving ten rows, such as "ja/edit.html" with
            // fragment "modify".
            const QString name = QLatin1String(language) + QLatin1String(page[0]);
            QTest::newRow(qPrintable(name)) << name << QString::fromLatin1(page[1]);
        }
    }
}

void TestInstall::helpPagesHaveTheSectionsTheProgramOpens()
{
    QFETCH(QString, page);
    QFETCH(QString, fragment);
    // Requiring the closing tag catches a truncated page.
    QVERIFY(readFile(helpFolder() + page).contains("</html>"));
    QVERIFY(hasSection(helpFolder() + page, fragment));
}

void TestInstall::helpLinksLeadToExistingPagesAndSections_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("language");
    // The folder is appended to helpFolder, and the language is matched against the page's lang
    // attribute.
    QTest::newRow("English") << ""
                             << "en";
    QTest::newRow("Japanese") << "ja/"
                              << "ja";
}

// Every link and picture of a language's pages leads to a file, and a link
// with a fragment to a section of that page. Both languages have the same
// pages with the same sections.
void TestInstall::helpLinksLeadToExistingPagesAndSections()
{
    QFETCH(QString, folder);
    QFETCH(QString, language);
    // Captures every href or src value; a second expression captures id values.
    const QRegularExpression reference(QStringLiteral("(?:href|src)=\"([^\"]+)\""));
    const QRegularExpression section(QStringLiteral("id=\"([^\"]+)\""));
    QStringList broken;
    int links = 0;
    const QString pagesFolder = helpFolder() + folder;
    const QStringList pages = QDir(pagesFolder).entryList({QStringLiteral("*.html")});
    // The filter takes only .html files, so the ja subfolder is not listed among the English names
    // and both folders must hold the same page names.
    QCOMPARE(pages, QDir(helpFolder()).entryList({QStringLiteral("*.html")}));
    QCOMPARE(pages.size(), 5);
    for (const QString &page : pages) {
        const QString text = QString::fromUtf8(readFile(pagesFolder + page));
        // Each page must declare its language, for example lang="ja".
        QVERIFY(text.contains(QStringLiteral("<html lang=\"") + language + QLatin1Char('"')));
        const auto ids = [&section](const QString &html) {
            QStringList found;
            for (auto it = section.globalMatch(html); it.hasNext();)
                found << it.next().captured(1);
            return found;
        };
        // Ids are compared as ordered lists, so sections must also appear in the same order as on
        // the English page.
        QCOMPARE(ids(text), ids(QString::fromUtf8(readFile(helpFolder() + page))));
        QRegularExpressionMatchIterator it = reference.globalMatch(text);
        while (it.hasNext()) {
            const QString target = it.next().captured(1);
            // External URLs are not checked or counted.
            if (target.contains(QLatin1String("://")))
                continue;
            ++links;
            // "edit.html#modify" gives file "edit.html" and fragment "modify"; "#setting" gives an
            // empty file, meaning the current page; a target without '#' gives an empty fragment.
            const QString file = target.section(QLatin1Char('#'), 0, 0);
            const QString fragment = target.section(QLatin1Char('#'), 1);
            // Targets resolve relative to the language's own folder.
            const QString path = pagesFolder + (file.isEmpty() ? page : file);
            if (!hasSection(path, fragment))
                broken << page + QStringLiteral(": ") + target;
        }
    }
    // More than 40 local references per language guards against the expression silently matching
    // nothing.
    QVERIFY(links > 40);
    // All broken targets are collected first so one failure reports them all.
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));
}

// With language 0 the installed program reports in Japanese: it loaded the
// translation from its own folder, not from the working directory.
void TestInstall::installedProgramFindsItsTranslation()
{
    TestHome home;
    // Language=0 in the program's settings file should select the Japanese interface.
    QVERIFY(
        writeFile(home.dataFolder() + QStringLiteral("/Vaultwise.ini"), "[Option]\nLanguage=0\n"));
    QTranslator translator;
    // The test loads the installed translation itself to learn the expected Japanese text.
    QVERIFY(translator.load(prefixed(QStringLiteral("lib/vaultwise/vaultwise_ja.pm"))));
    const QString expected = translator.translate("SilentProcess", "Backup file is not ready");
    // An empty result would mean the message is untranslated and the check below would prove
    // nothing.
    QVERIFY(!expected.isEmpty());
    // No project file named Nowhere is written, and the program is expected to exit with 3 and
    // print that translated message.
    const ExternalTool::Result result =
        ExternalTool::run(prefixed(QStringLiteral("bin/vaultwise")), {"-bNowhere"});
    QCOMPARE(result.exitCode, 3);
    QVERIFY2(QString::fromUtf8(result.output).contains(expected), result.output.constData());
}

void TestInstall::installedProgramBacksUpWithItsOwnLibrary()
{
    TestHome home;
    const QString root = home.path() + QStringLiteral("/data");
    const QString backup = home.path() + QStringLiteral("/backup");
    QVERIFY(writeFile(root + QStringLiteral("/a.txt"), "alpha"));
    QVERIFY(writeFile(root + QStringLiteral("/sub/b.txt"), "beta"));
    QVERIFY(QDir().mkpath(backup));
    // LoadPrevProject=false keeps the run limited to the project named on the command line.
    QVERIFY(writeFile(home.dataFolder() + QStringLiteral("/Vaultwise.ini"),
                      "[Option]\nLanguage=1\nLoadPrevProject=false\n"));
    // A self-extracting archive needs the library and the module beside it.
    QVERIFY(writeFile(home.dataFolder() + QStringLiteral("/Projects/Tiny.vwp"),
                      "[Root]\nRootFolder=" + QFile::encodeName(root) +
                          "\n[Write]\nBackupFolder=" + QFile::encodeName(backup) +
                          "\n[Naming]\nPattern=Tiny<%n>\nCounter=1\n"
                          "[Rule]\nFolderNest=true\n[Archive]\nSelfExtract=true\n"));
    const QString program = prefixed(QStringLiteral("bin/vaultwise"));

    // With Pattern Tiny<%n> and Counter=1, the first archive is expected as Tiny01.exe.
    const ExternalTool::Result first = ExternalTool::run(program, {"-bTiny"});
    QVERIFY2(first.exitCode == 0, first.output.constData());
    const QString archive = backup + QStringLiteral("/Tiny01.exe");
    QVERIFY(QFileInfo(archive).isExecutable());
    // An empty string from testAll means the archive tested without errors.
    QCOMPARE(ArchiveCheck::testAll(archive), QString());
    QStringList names = ArchiveCheck::names(archive);
    names.sort();
    // The nested path sub/b.txt is kept inside the archive.
    QCOMPARE(names, QStringList({"a.txt", "sub/b.txt"}));

    // Without the installed library the next backup fails: the program used
    // the one in its own folder, not the build's.
    QVERIFY(QFile::remove(prefixed(QStringLiteral("lib/vaultwise/lib7-zip32.so"))));
    // With lib7-zip32.so deleted from the prefix just before this run, the program must fail with
    // exit code 4 and must not create Tiny02.exe, the next counter name.
    const ExternalTool::Result second = ExternalTool::run(program, {"-bTiny"});
    QCOMPARE(second.exitCode, 4);
    QVERIFY(!QFileInfo::exists(backup + QStringLiteral("/Tiny02.exe")));
}

// Runs the tests without a GUI application; the moc include that follows is needed because the
// Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"

#include "app/vaultwiseapplication.h"
#include "externaltool.h"
#include "history/backuphistory.h"
#include "platform/projectschedule.h"
#include "project/vproject.h"
#include "testsupport.h"
#include "ui/aboutform.h"
#include "ui/historywindow.h"
#include "ui/projecteditor.h"
#include "ui/prompter.h"
#include "ui/savetemplateform.h"
#include "ui/scheduledialog.h"
#include "ui/settingform.h"
#include "ui/stringlisteditor.h"
#include "ui/templateeditor.h"
#include "ui/vaultwise.h"

#include <QAbstractButton>
#include <QAbstractFileIconProvider>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QTranslator>
#include <QTreeView>
#include <QXmlStreamReader>
#include <QtTest>
#include <memory>

namespace {
// Hiragana, katakana, CJK ideographs and full-width forms.
bool hasJapanese(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 0x3040 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF) ||
            (u >= 0xFF00 && u <= 0xFFEF))
            return true;
    }
    return false;
}

// Whether a text reads the same in both languages: every word of Latin
// letters in its visible part (without markup and web addresses) is a name,
// or the text is a key sequence. Single letters ("x.x.x.x") and texts
// without letters ("...", "%1") pass.
bool onlyNames(const QString &text)
{
    static const QStringList names = {"Vaultwise", "OK", "Ver", "Qt", "ZIP", "DLL", "dll", "exe",
                                      "zip", "vwp", "Web", "tmpl", "libdeflate", "zlib",
                                      // Encryption methods and the tools that read them.
                                      "AES", "ZipCrypto", "Zip", "WinZip", "bsdtar", "Info",
                                      "unzip", "Windows",
                                      // The systems a self-extracting archive runs on.
                                      "Linux",
                                      // What starts scheduled backups.
                                      "systemd", "cron", "crontab"};
    // Key sequences such as "Ctrl+Alt++" and "F1" (a lone word such as
    // "Help" is a key name too, but here it is a text to translate).
    const QKeySequence keys = QKeySequence::fromString(text, QKeySequence::PortableText);
    const bool keyLike = text.contains(QLatin1Char('+')) ||
                         text.contains(QRegularExpression(QStringLiteral("^F\\d+$")));
    if (keyLike && !keys.isEmpty() && keys.toString(QKeySequence::PortableText) == text)
        return true;
    QString visible = text;
    visible.remove(QRegularExpression(QStringLiteral("<[^>]*>|\\S+://\\S+")));
    QRegularExpressionMatchIterator words =
        QRegularExpression(QStringLiteral("[A-Za-z]{2,}")).globalMatch(visible);
    while (words.hasNext()) {
        if (!names.contains(words.next().captured()))
            return false;
    }
    return true;
}

// The placeholders %1 to %99 of a text, sorted.
QStringList placeholders(const QString &text)
{
    QStringList found;
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("%\\d+")).globalMatch(text);
    while (it.hasNext())
        found << it.next().captured();
    found.sort();
    return found;
}

// Every text a window or dialog shows: titles, menus, actions and tool tips,
// labels, buttons, group boxes, tabs, combo box entries, read-only text;
// not the contents of line edits, which are the user's data.
QStringList shownTexts(const QWidget &window)
{
    QStringList texts = {window.windowTitle()};
    for (const QAction *action : window.findChildren<QAction *>())
        texts << action->text() << action->toolTip();
    for (const QWidget *widget : window.findChildren<QWidget *>()) {
        texts << widget->toolTip();
        if (qobject_cast<const QToolBar *>(widget))
            texts << widget->windowTitle();
        if (const auto *menu = qobject_cast<const QMenu *>(widget))
            texts << menu->title();
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            texts << label->text();
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            texts << button->text();
        if (const auto *group = qobject_cast<const QGroupBox *>(widget))
            texts << group->title();
        if (const auto *edit = qobject_cast<const QTextEdit *>(widget))
            texts << edit->toPlainText();
        if (const auto *tabs = qobject_cast<const QTabWidget *>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
        }
        if (const auto *box = qobject_cast<const QComboBox *>(widget)) {
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
        }
        if (const auto *view = qobject_cast<const QTreeView *>(widget)) {
            for (int column = 0; column < view->model()->columnCount(); ++column)
                texts << view->model()->headerData(column, Qt::Horizontal).toString();
        }
    }
    texts.removeAll(QString());
    return texts;
}

// Qt's own texts that the program shows: the buttons of its question boxes
// and the type the file view gives a folder.
QStringList qtTexts()
{
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Save |
                           QMessageBox::Discard | QMessageBox::Cancel | QMessageBox::Ok);
    QStringList texts;
    for (const QAbstractButton *button : box.buttons())
        texts << button->text();
    texts << QAbstractFileIconProvider().type(QFileInfo(QDir::tempPath()));
    return texts;
}

// The dialog of one main window command, made as the command makes it.
std::unique_ptr<QDialog> makeDialog(const QString &name, Vaultwise *window, Prompter *prompter)
{
    VSettings *settings = VaultwiseApplication::application()->settings();
    if (name == QLatin1String("project editor"))
        return std::make_unique<ProjectEditor>(window->project()->record(), settings, prompter,
                                               window);
    if (name == QLatin1String("template editor"))
        return std::make_unique<TemplateEditor>(settings, prompter, window);
    if (name == QLatin1String("save as template"))
        return std::make_unique<SaveTemplateForm>(settings, window->project(), prompter, window);
    if (name == QLatin1String("settings"))
        return std::make_unique<SettingForm>(settings, prompter, window);
    if (name == QLatin1String("token editor"))
        return std::make_unique<StringListEditor>(window);
    if (name == QLatin1String("about"))
        return std::make_unique<AboutForm>(window);
    if (name == QLatin1String("history"))
        return std::make_unique<HistoryWindow>(BackupHistory(BackupHistory::defaultDatabaseFile()),
                                               window->project()->filePath(),
                                               window->project()->title(), window);
    if (name == QLatin1String("schedule")) {
        // What the dialog reads stays for the test program's life.
        static ProjectSchedule schedule(QStringLiteral(VW_BIN_DIR "/vaultwise"),
                                        QStringLiteral("Translation"));
        return std::make_unique<ScheduleDialog>(
            &schedule, BackupHistory(BackupHistory::defaultDatabaseFile()),
            window->project()->filePath(), false, prompter, window);
    }
    return nullptr;
}
} // namespace

// The Japanese translation: the program follows its language setting, the
// main window shows no English text with the translations installed and no
// Japanese without them, and the translation file covers every text of the
// sources.
class TestTranslation : public QObject
{
    Q_OBJECT
public:
    explicit TestTranslation(const QString &dataFolder) : m_dataFolder(dataFolder) {}

private slots:
    void programFollowsTheLanguageSetting_data();
    void programFollowsTheLanguageSetting();
    void windowTexts_data();
    void windowTexts();
    void translationFileCoversEverySource();

private:
    QString m_dataFolder;
};

void TestTranslation::programFollowsTheLanguageSetting_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("japanese");
    QTest::newRow("0 Japanese") << 0 << true;
    QTest::newRow("1 English") << 1 << false;
    QTest::newRow("2 other") << 2 << false;
}

// A silent backup of a project that does not exist reports why on standard
// error, in the language the program loaded from its own folder.
void TestTranslation::programFollowsTheLanguageSetting()
{
    QFETCH(int, language);
    QFETCH(bool, japanese);
    QVERIFY(writeFile(m_dataFolder + QStringLiteral("/Vaultwise.ini"),
                      "[Option]\nLanguage=" + QByteArray::number(language) + '\n'));
    const ExternalTool::Result run =
        ExternalTool::run(QStringLiteral(VW_BIN_DIR "/vaultwise"), {"-bNowhere"});
    QCOMPARE(run.exitCode, 3);
    const QString errors = QString::fromUtf8(run.output);

    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(VW_BIN_DIR "/vaultwise_ja.pm")));
    const char *const title = "Backup file is not ready";
    const QString japaneseTitle = translator.translate("SilentProcess", title);
    QVERIFY(hasJapanese(japaneseTitle));
    QVERIFY2(errors.contains(japanese ? japaneseTitle : QString::fromLatin1(title)),
             qPrintable(errors));
    QCOMPARE(hasJapanese(errors), japanese);
}

void TestTranslation::windowTexts_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("japanese");
    const char *const windows[] = {
        "main window",  "project editor", "template editor", "save as template", "settings",
        "token editor", "about",          "history",         "schedule"};
    for (const char *window : windows) {
        QTest::addRow("%s, Japanese", window) << QString::fromLatin1(window) << true;
        QTest::addRow("%s, English", window) << QString::fromLatin1(window) << false;
    }
}

// With the two files that start-up loads for language 0 (as the build put
// them beside the program) every text is Japanese but for names; without
// them no text is.
void TestTranslation::windowTexts()
{
    QFETCH(QString, window);
    QFETCH(bool, japanese);
    QTranslator qtTranslator;
    QTranslator programTranslator;
    if (japanese) {
        QVERIFY(qtTranslator.load(QStringLiteral(VW_BIN_DIR "/qt_ja.pm")));
        QVERIFY(programTranslator.load(QStringLiteral(VW_BIN_DIR "/vaultwise_ja.pm")));
        QVERIFY(QCoreApplication::installTranslator(&qtTranslator));
        QVERIFY(QCoreApplication::installTranslator(&programTranslator));
    }
    WidgetPrompter prompter;
    Vaultwise mainWindow(QString(), VaultwiseApplication::application()->settings(), &prompter);
    const std::unique_ptr<QDialog> dialog = makeDialog(window, &mainWindow, &prompter);
    const QStringList texts = dialog ? shownTexts(*dialog) : shownTexts(mainWindow) + qtTexts();
    QVERIFY(texts.size() >= (dialog ? 6 : 60));

    QStringList wrong;
    for (const QString &text : texts) {
        if (japanese ? !onlyNames(text) : hasJapanese(text))
            wrong << text;
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(" | "))));
    if (!dialog) {
        // A new project's title is the translation of the marker "$empty".
        QCOMPARE(mainWindow.windowTitle().contains(QLatin1String("$empty")), !japanese);
    }
}

// lupdate run over the sources into a copy of the translation file finds
// no text without a Japanese translation; translations keep the
// placeholders of their source.
void TestTranslation::translationFileCoversEverySource()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("vaultwise_ja.ts"));
    QVERIFY(QFile::copy(QStringLiteral(VW_TS_FILE), copy));
    const QStringList arguments =
        QStringLiteral(VW_LUPDATE_OPTIONS "|" VW_TRANSLATED_FOLDERS).split(QLatin1Char('|')) +
        QStringList({QStringLiteral("-ts"), copy});
    const ExternalTool::Result lupdate = ExternalTool::run(
        QStringLiteral(VW_LUPDATE), arguments, QByteArray(), QStringLiteral(VW_SOURCE_DIR));
    QVERIFY2(lupdate.exitCode == 0, lupdate.output.constData());

    QFile file(copy);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    QStringList wrong;
    int messages = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            ++messages;
            const bool unfinished =
                xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
            const QString translation = xml.readElementText();
            const QString where = context + QStringLiteral(": ") + source;
            if (unfinished || translation.isEmpty())
                wrong << where + QStringLiteral(" (not translated)");
            else if (!onlyNames(translation))
                wrong << where + QStringLiteral(" (English left in the translation)");
            else if (placeholders(translation) != placeholders(source))
                wrong << where + QStringLiteral(" (placeholders differ)");
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(messages > 100);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

int main(int argc, char *argv[])
{
    TestHome home;
    VaultwiseApplication application(argc, argv);
    TestTranslation test(home.dataFolder());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_translation.moc"

#include "app/vaultwiseapplication.h"
#include "externaltool.h"
#include "testsupport.h"
#include "ui/prompter.h"
#include "ui/vaultwise.h"

#include <QAbstractButton>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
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

// Texts that read the same in both languages: names, key sequences and
// texts without any letter ("...", "%1").
bool staysAsItIs(const QString &text)
{
    static const QStringList names = {QStringLiteral("Vaultwise"), QStringLiteral("OK")};
    if (names.contains(text) || !text.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
        return true;
    const QKeySequence keys = QKeySequence::fromString(text, QKeySequence::PortableText);
    return !keys.isEmpty() && keys.toString(QKeySequence::PortableText) == text;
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

// Every text the main window shows in its title, menus, tool bars, tool
// tips and file view header, plus the buttons of its question boxes (Qt's
// own texts).
QStringList windowTexts(const QMainWindow &window)
{
    QStringList texts = {window.windowTitle()};
    for (const QAction *action : window.findChildren<QAction *>()) {
        if (!action->isSeparator() && !action->text().isEmpty())
            texts << action->text() << action->toolTip();
    }
    for (const QMenu *menu : window.findChildren<QMenu *>())
        texts << menu->title();
    for (const QToolBar *bar : window.findChildren<QToolBar *>())
        texts << bar->windowTitle();
    const QTreeView *view = window.findChild<QTreeView *>(QStringLiteral("fileView"));
    for (int column = 0; column < view->model()->columnCount(); ++column)
        texts << view->model()->headerData(column, Qt::Horizontal).toString();
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Save |
                           QMessageBox::Discard | QMessageBox::Cancel | QMessageBox::Ok);
    for (const QAbstractButton *button : box.buttons())
        texts << button->text();
    return texts;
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
    void mainWindowTexts_data();
    void mainWindowTexts();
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

void TestTranslation::mainWindowTexts_data()
{
    QTest::addColumn<bool>("japanese");
    QTest::newRow("translations installed") << true;
    QTest::newRow("no translations") << false;
}

void TestTranslation::mainWindowTexts()
{
    QFETCH(bool, japanese);
    // The two files that start-up loads for language 0, as the build put
    // them beside the program.
    QTranslator qtTexts;
    QTranslator programTexts;
    if (japanese) {
        QVERIFY(qtTexts.load(QStringLiteral(VW_BIN_DIR "/qt_ja.pm")));
        QVERIFY(programTexts.load(QStringLiteral(VW_BIN_DIR "/vaultwise_ja.pm")));
        QVERIFY(QCoreApplication::installTranslator(&qtTexts));
        QVERIFY(QCoreApplication::installTranslator(&programTexts));
    }
    WidgetPrompter prompter;
    const auto window = std::make_unique<Vaultwise>(
        QString(), VaultwiseApplication::application()->settings(), &prompter);
    const QStringList texts = windowTexts(*window);
    QVERIFY(texts.size() > 60);

    QStringList wrong;
    for (const QString &text : texts) {
        if (japanese ? !hasJapanese(text) && !staysAsItIs(text) : hasJapanese(text))
            wrong << text;
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(" | "))));
    // A new project's title is the translation of the marker "$empty".
    QCOMPARE(window->windowTitle().contains(QLatin1String("$empty")), !japanese);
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
            else if (!hasJapanese(translation) && !staysAsItIs(translation))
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

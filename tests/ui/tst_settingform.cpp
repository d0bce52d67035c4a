/*
 * Qt Test cases for the SettingForm dialog, run against the settings object of a TemplateFixture
 * and a ScriptedPrompter that returns queued answers to the form's colour and folder requests and
 * records each request it gets. Before each test, init builds a new fixture, clears the prompter
 * and stores the customised record, so every test starts from the same known values. A test builds
 * a form on those settings and edits fields or clicks buttons. It then accepts or cancels and
 * compares what reached the settings. Edits stay in the form until it is accepted; cancelling
 * leaves the stored record and the OptionChanged signal untouched.
 */
#include "dialogdriver.h"
#include "scriptedprompter.h"
#include "settings/vsettings.h"
#include "templatefixture.h"
#include "ui/settingform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {
// The six colours in record order.
QList<QColor> colourList(const SettingsData &d)
{
    // The order must match the field column of colours_data, which indexes this list.
    return {d.normalColor, d.excludeColor, d.includeColor,
            d.systemColor, d.hiddenColor,  d.readOnlyColor};
}
} // namespace

// Each slot runs between init and cleanup; each slot ending in _data feeds rows to the slot of the
// same name without that suffix.
class TestSettingForm : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showsTheSettings();
    void language_data();
    void language();
    void defaultThenCancelKeepsSettings();
    void defaultThenOkStoresDefaults();
    void colours_data();
    void colours();
    void secondChooserCancelledKeepsFirstChoice();
    void folders_data();
    void folders();
    void help();

private:
    // Gives every compared field its own value, such as the six colours (1,2,3) to (16,17,18), so
    // a value written to the wrong field shows up as a mismatch.
    SettingsData customised() const;
    static QColor plateColor(const SettingForm &form, const QString &plate);
    // findChild searches all descendants by object name and returns null when no widget has that
    // name.
    QLineEdit *edit(const SettingForm &form, const QString &name) const
    {
        return form.findChild<QLineEdit *>(name);
    }
    QPushButton *button(const SettingForm &form, const QString &name) const
    {
        return form.findChild<QPushButton *>(name);
    }

    // Held by pointer so init and cleanup can build and destroy a fresh fixture for every test.
    std::unique_ptr<TemplateFixture> m_fixture;
    // Lives as long as the test object, so queued answers and recorded calls carry over between
    // tests unless init resets it.
    ScriptedPrompter m_prompter;
};

void TestSettingForm::init()
{
    // The fixture comes first because the settings used below belong to it.
    m_fixture = std::make_unique<TemplateFixture>();
    // Drops answers left unused and calls recorded by the previous test.
    m_prompter.reset();
    m_fixture->settings()->setData(customised());
}

void TestSettingForm::cleanup()
{
    m_fixture.reset();
}

SettingsData TestSettingForm::customised() const
{
    SettingsData d;
    // Index 0 is the first language entry, which showsTheSettings expects to read "Japanese".
    d.language = 0;
    d.loadPrevProject = false;
    d.prevProjectFile = QStringLiteral("/p/last.vwp");
    d.defaultProjectsFolder = QStringLiteral("/p");
    d.defaultBackupFolder = QStringLiteral("/b");
    d.templateFolder = QStringLiteral("/t");
    d.defaultTemplateFile = QStringLiteral("web.tmpl");
    d.normalColor = QColor(1, 2, 3);
    d.excludeColor = QColor(4, 5, 6);
    d.includeColor = QColor(7, 8, 9);
    d.systemColor = QColor(10, 11, 12);
    d.hiddenColor = QColor(13, 14, 15);
    d.readOnlyColor = QColor(16, 17, 18);
    return d;
}

// Returns an invalid QColor when the plate is missing or does not fill its background, so a plate
// that paints no colour fails the comparison instead of matching its palette's default.
QColor TestSettingForm::plateColor(const SettingForm &form, const QString &plate)
{
    const QWidget *widget = form.findChild<QWidget *>(plate);
    if (!widget || !widget->autoFillBackground())
        return QColor();
    return widget->palette().color(QPalette::Window);
}

void TestSettingForm::showsTheSettings()
{
    // The form's title, buttons and fields must show the customised record that init stored.
    const SettingsData d = customised();
    SettingForm form(m_fixture->settings(), &m_prompter);
    QCOMPARE(form.windowTitle(), QStringLiteral("Program Settings"));
    QVERIFY(button(form, QStringLiteral("btnOK"))->isDefault());
    QVERIFY(!button(form, QStringLiteral("btnHelp"))->autoDefault());
    const auto *language = form.findChild<QComboBox *>(QStringLiteral("cmbLanguage"));
    QCOMPARE(language->count(), 2);
    QCOMPARE(language->itemText(0), QStringLiteral("Japanese"));
    QCOMPARE(language->itemText(1), QStringLiteral("English"));
    QCOMPARE(language->currentIndex(), 0);
    QVERIFY(!form.findChild<QCheckBox *>(QStringLiteral("cbLoadPrevious"))->isChecked());
    QCOMPARE(edit(form, QStringLiteral("editProjectsFolder"))->text(), d.defaultProjectsFolder);
    QCOMPARE(edit(form, QStringLiteral("editBackupFolder"))->text(), d.defaultBackupFolder);
    QCOMPARE(edit(form, QStringLiteral("editTemplateFolder"))->text(), d.templateFolder);
    QCOMPARE(plateColor(form, QStringLiteral("plateNormal")), d.normalColor);
    QCOMPARE(plateColor(form, QStringLiteral("plateExcludes")), d.excludeColor);
    QCOMPARE(plateColor(form, QStringLiteral("plateIncludes")), d.includeColor);
    QCOMPARE(plateColor(form, QStringLiteral("plateSystem")), d.systemColor);
    QCOMPARE(plateColor(form, QStringLiteral("plateHidden")), d.hiddenColor);
    QCOMPARE(plateColor(form, QStringLiteral("plateReadOnly")), d.readOnlyColor);
}

void TestSettingForm::language_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("result");
    // Columns: stored language value, index the combo shows, index picked before accepting (-1
    // leaves it alone), and the value stored after accepting; the row with 7 shows that a value
    // other than 0 or 1 opens as English and is stored back as 1.
    QTest::newRow("Japanese kept") << 0 << 0 << -1 << 0;
    QTest::newRow("English kept") << 1 << 1 << -1 << 1;
    QTest::newRow("other value shows English") << 7 << 1 << -1 << 1;
    QTest::newRow("switched to English") << 0 << 0 << 1 << 1;
    QTest::newRow("switched to Japanese") << 1 << 1 << 0 << 0;
}

void TestSettingForm::language()
{
    QFETCH(int, stored);
    QFETCH(int, shown);
    QFETCH(int, chosen);
    QFETCH(int, result);
    // Written into the settings before the form exists, because the form reads them when it is
    // built.
    m_fixture->settings()->data().language = stored;
    SettingForm form(m_fixture->settings(), &m_prompter);
    auto *box = form.findChild<QComboBox *>(QStringLiteral("cmbLanguage"));
    QCOMPARE(box->currentIndex(), shown);
    if (chosen >= 0)
        box->setCurrentIndex(chosen);
    // accept is called directly rather than through the OK button.
    form.accept();
    QCOMPARE(m_fixture->settings()->data().language, result);
}

void TestSettingForm::defaultThenCancelKeepsSettings()
{
    // The spy counts OptionChanged from this point, so a cancel must leave it at zero.
    QSignalSpy optionChanged(m_fixture->settings(), &VSettings::OptionChanged);
    SettingForm form(m_fixture->settings(), &m_prompter);
    // Default changes only the form: its data equals the defaults, while the settings still equal
    // customised until OK.
    button(form, QStringLiteral("btnDefault"))->click();
    const SettingsData defaults = m_fixture->settings()->defaults();
    QVERIFY(form.data() == defaults);
    // The plates and edits repaint at once, not only the form's data.
    QCOMPARE(plateColor(form, QStringLiteral("plateExcludes")), QColor(0xc0, 0xc0, 0xc0));
    QCOMPARE(edit(form, QStringLiteral("editTemplateFolder"))->text(), defaults.templateFolder);
    button(form, QStringLiteral("btnCancel"))->click();
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(m_fixture->settings()->data() == customised());
    QCOMPARE(optionChanged.count(), 0);
}

void TestSettingForm::defaultThenOkStoresDefaults()
{
    // Default followed by OK must store the defaults and emit OptionChanged exactly once.
    QSignalSpy optionChanged(m_fixture->settings(), &VSettings::OptionChanged);
    SettingForm form(m_fixture->settings(), &m_prompter);
    button(form, QStringLiteral("btnDefault"))->click();
    button(form, QStringLiteral("btnOK"))->click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    const SettingsData &d = m_fixture->settings()->data();
    QVERIFY(d == m_fixture->settings()->defaults());
    // Default keeps the remembered last project and default template.
    QCOMPARE(d.prevProjectFile, customised().prevProjectFile);
    QCOMPARE(d.defaultTemplateFile, customised().defaultTemplateFile);
    // The default backup folder is an empty string.
    QCOMPARE(d.defaultBackupFolder, QString());
    QCOMPARE(optionChanged.count(), 1);
}

void TestSettingForm::colours_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("title");
    // Each row gives the button that opens the chooser, the plate that shows the colour, and the
    // title the prompt must carry.
    QTest::addColumn<int>("field"); // index into the six colours, in record order
    QTest::newRow("normal") << "btnNormal"
                            << "plateNormal"
                            << "Normal files color" << 0;
    QTest::newRow("exclude") << "btnExcludes"
                             << "plateExcludes"
                             << "Exclude files color" << 1;
    QTest::newRow("include") << "btnIncludes"
                             << "plateIncludes"
                             << "Include files color" << 2;
    QTest::newRow("system") << "btnSystem"
                            << "plateSystem"
                            << "System files color" << 3;
    QTest::newRow("hidden") << "btnHidden"
                            << "plateHidden"
                            << "Hidden files color" << 4;
    QTest::newRow("read only") << "btnReadOnly"
                               << "plateReadOnly"
                               << "Read only files color" << 5;
}

void TestSettingForm::colours()
{
    QFETCH(QString, button);
    QFETCH(QString, plate);
    QFETCH(QString, title);
    QFETCH(int, field);
    const QColor chosen(0x12, 0x34, 0x56);
    // Queued before the form is built; QColor::name gives "#123456" for this colour.
    m_prompter.answer(chosen.name());
    SettingForm form(m_fixture->settings(), &m_prompter);
    this->button(form, button)->click();

    // The click must open one prompt whose text is the field's current colour.
    QCOMPARE(m_prompter.calls().size(), 1);
    QCOMPARE(m_prompter.calls().first().title, title);
    QCOMPARE(QColor(m_prompter.calls().first().text), colourList(customised()).at(field));
    QCOMPARE(plateColor(form, plate), chosen);
    QCOMPARE(m_fixture->settings()->data().normalColor, customised().normalColor); // not yet

    form.accept();
    QList<QColor> expected = colourList(customised());
    // Only the chosen field changes; the other five keep their customised values.
    expected[field] = chosen;
    QCOMPARE(colourList(m_fixture->settings()->data()), expected);
}

void TestSettingForm::secondChooserCancelledKeepsFirstChoice()
{
    m_prompter.answer(QColor(Qt::magenta).name()); // then the script is used up: cancelled
    SettingForm form(m_fixture->settings(), &m_prompter);
    button(form, QStringLiteral("btnHidden"))->click();
    button(form, QStringLiteral("btnHidden"))->click();
    // The second prompt opens on magenta, the first choice, and cancelling it leaves that choice
    // in the plate and, after accept, in the settings.
    QCOMPARE(QColor(m_prompter.calls().last().text), QColor(Qt::magenta));
    QCOMPARE(plateColor(form, QStringLiteral("plateHidden")), QColor(Qt::magenta));
    form.accept();
    QCOMPARE(m_fixture->settings()->data().hiddenColor, QColor(Qt::magenta));
}

void TestSettingForm::folders_data()
{
    QTest::addColumn<QString>("button"); // empty: the text is typed
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("stored");
    // Typed rows have no button and no caption; backslashes become slashes when stored, so the
    // literal "\\\\srv\\t", text \\srv\t, is stored as //srv/t. In picked rows the answer replaces
    // the typed text; an empty answer counts as cancelled and keeps "/old".
    QTest::newRow("projects typed") << ""
                                    << "editProjectsFolder"
                                    << ""
                                    << "C:\\My\\Projects"
                                    << ""
                                    << "C:/My/Projects";
    QTest::newRow("templates typed") << ""
                                     << "editTemplateFolder"
                                     << ""
                                     << "\\\\srv\\t"
                                     << ""
                                     << "//srv/t";
    QTest::newRow("backup typed") << ""
                                  << "editBackupFolder"
                                  << ""
                                  << "D:\\bk\\"
                                  << ""
                                  << "D:/bk/";
    QTest::newRow("projects picked") << "btnProjectsFolder"
                                     << "editProjectsFolder"
                                     << "Default Projects folder"
                                     << "C:\\old"
                                     << "/new/p"
                                     << "/new/p";
    QTest::newRow("backup picked") << "btnBackupFolder"
                                   << "editBackupFolder"
                                   << "Default backup folder"
                                   << "/old"
                                   << "/new/b"
                                   << "/new/b";
    QTest::newRow("templates picked") << "btnTemplateFolder"
                                      << "editTemplateFolder"
                                      << "Template folder"
                                      << "/old"
                                      << "/new/t"
                                      << "/new/t";
    QTest::newRow("picker cancelled") << "btnTemplateFolder"
                                      << "editTemplateFolder"
                                      << "Template folder"
                                      << "/old"
                                      << ""
                                      << "/old";
}

void TestSettingForm::folders()
{
    QFETCH(QString, button);
    QFETCH(QString, edit);
    QFETCH(QString, caption);
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    QFETCH(QString, stored);
    SettingForm form(m_fixture->settings(), &m_prompter);
    // The typed text is set before any button is clicked, so the prompt opens on it.
    this->edit(form, edit)->setText(typed);
    if (!button.isEmpty()) {
        m_prompter.answer(answer);
        this->button(form, button)->click();
        QCOMPARE(m_prompter.calls().size(), 1);
        QCOMPARE(m_prompter.calls().first().kind, QStringLiteral("folder"));
        QCOMPARE(m_prompter.calls().first().title, caption);
        // The prompt starts at the typed folder with slashes, such as C:/old for the typed C:\old.
        QCOMPARE(m_prompter.calls().first().text,
                 QString(typed).replace(QLatin1Char('\\'), QLatin1Char('/')));
    }
    form.accept();
    const SettingsData &d = m_fixture->settings()->data();
    // Any edit name other than the projects or backup folder maps to templateFolder.
    const QString value = edit == QLatin1String("editProjectsFolder") ? d.defaultProjectsFolder
                          : edit == QLatin1String("editBackupFolder") ? d.defaultBackupFolder
                                                                      : d.templateFolder;
    QCOMPARE(value, stored);
}

void TestSettingForm::help()
{
    // The catcher exists before the form, so it gets the help URL that Help asks to open.
    HelpCatcher catcher;
    SettingForm form(m_fixture->settings(), &m_prompter);
    button(form, QStringLiteral("btnHelp"))->click();
    QCOMPARE(catcher.urls.size(), 1);
    QVERIFY(catcher.urls.first().path().endsWith(QLatin1String("/tool.html")));
    QCOMPARE(catcher.urls.first().fragment(), QStringLiteral("setting"));
}

QTEST_MAIN(TestSettingForm)
#include "tst_settingform.moc"

/*
 * Keeps the program-wide options and colours in a SettingsData record and maps it to and from the
 * Option, Colors and MainWindow groups of an IniStore. load() rereads the file into a fresh store
 * and then fills m_data from it. save() copies m_data back into the store and writes the whole
 * store, so groups and keys not handled here are written again too. Window geometry, window state
 * and column widths bypass m_data: they are read from and set in the store directly, and reach the
 * file only at the next save(). One object is kept in g_instance; instance() creates it and the
 * destructor clears it.
 */
#include "settings/vsettings.h"

#include "platform/datafolders.h"
#include "platform/platform.h"

#include <QFile>

namespace {
// The object returned by instance(); null before the first call and after that object is deleted.
VSettings *g_instance = nullptr;

const QString kOption = QStringLiteral("Option");
const QString kColors = QStringLiteral("Colors");
const QString kMainWindow = QStringLiteral("MainWindow");

// One row per colour: the key in the Colors group, the SettingsData member it fills through a
// pointer to member, and the colour used when the stored text is missing or invalid. loadColors,
// saveColors and defaults all walk the same table.
struct ColorKey
{
    const char *key;
    QColor SettingsData::*field;
    const char *defaultName;
};

const ColorKey kColorKeys[] = {
    {"Normal", &SettingsData::normalColor, "#000000"},
    {"Exclude", &SettingsData::excludeColor, "#C0C0C0"},
    {"Include", &SettingsData::includeColor, "#000000"},
    {"System", &SettingsData::systemColor, "#FF0000"},
    {"Hidden", &SettingsData::hiddenColor, "#008000"},
    {"ReadOnly", &SettingsData::readOnlyColor, "#0000FF"},
};

int defaultLanguage()
{
    // Per SettingsData, 0 is Japanese and 1 is English, so only a Japanese system starts in
    // Japanese.
    return Platform::instance()->isJapaneseSystem() ? 0 : 1;
}

QString columnKey(int column)
{
    // Column 2 gives the key "fileView2" in MainWindow.
    return QStringLiteral("fileView%1").arg(column);
}
} // namespace

bool SettingsData::operator==(const SettingsData &o) const
{
    // Compares every option and colour field of the record; the window layout is not part of
    // SettingsData.
    return language == o.language && loadPrevProject == o.loadPrevProject &&
           prevProjectFile == o.prevProjectFile &&
           defaultProjectsFolder == o.defaultProjectsFolder &&
           defaultBackupFolder == o.defaultBackupFolder && templateFolder == o.templateFolder &&
           defaultTemplateFile == o.defaultTemplateFile && normalColor == o.normalColor &&
           excludeColor == o.excludeColor && includeColor == o.includeColor &&
           systemColor == o.systemColor && hiddenColor == o.hiddenColor &&
           readOnlyColor == o.readOnlyColor;
}

VSettings *VSettings::instance(const QString &fileName)
{
    // Later calls return the existing object and ignore fileName, even when it names another file.
    if (!g_instance)
        g_instance = new VSettings(fileName);
    return g_instance;
}

VSettings::VSettings(const QString &fileName) : m_fileName(fileName), m_store(fileName)
{
    m_data = defaults();
}

VSettings::~VSettings()
{
    // Clears g_instance only when it points to this object, so that instance() can create a new
    // one.
    if (g_instance == this)
        g_instance = nullptr;
}

bool VSettings::fileExists() const
{
    return QFile::exists(m_fileName);
}

bool VSettings::load()
{
    // Replacing the store drops anything set since the last save(), including window layout and
    // column widths.
    m_store = IniStore(m_fileName);
    // Groups already in the file keep their places; a missing group is added after them in this
    // order, so a new file lists Option, Colors, MainWindow.
    for (const QString &group : {kOption, kColors, kMainWindow})
        m_store.addGroup(group);
    // Both loaders run; neither result cuts the other short. The loaders shown here both return
    // true.
    const bool options = loadOptions();
    const bool colors = loadColors();
    return options && colors;
}

bool VSettings::save()
{
    // The record must be copied into the store first: m_store.save() writes only what the store
    // holds.
    saveOptions();
    saveColors();
    return m_store.save();
}

bool VSettings::loadOptions()
{
    const QString templates = DataFolders::templatesFolder();
    const QString projects = DataFolders::projectsFolder();
    // A language that is not a number keeps the default rather than turning
    // the interface Japanese (0).
    bool isNumber = false;
    // " 1 " trims to 1 and is used; "en" or a missing key leaves isNumber false, so
    // defaultLanguage() applies.
    const int language =
        m_store.value(kOption, QStringLiteral("Language")).trimmed().toInt(&isNumber);
    m_data.language = isNumber ? language : defaultLanguage();
    // A missing key gives true; present text follows IniStore's rules, so "0" or "false" gives
    // false.
    m_data.loadPrevProject = m_store.boolValue(kOption, QStringLiteral("LoadPrevProject"), true);
    m_data.prevProjectFile = m_store.value(kOption, QStringLiteral("PrevProjectFile"));
    // The folder defaults apply only when the key is absent; an empty stored value stays empty.
    m_data.defaultProjectsFolder =
        m_store.value(kOption, QStringLiteral("DefaultProjectsFolder"), projects);
    m_data.defaultBackupFolder = m_store.value(kOption, QStringLiteral("DefaultBackupFolder"));
    m_data.templateFolder = m_store.value(kOption, QStringLiteral("TemplateFolder"), templates);
    m_data.defaultTemplateFile = m_store.value(kOption, QStringLiteral("DefaultTemplateFile"));
    return true;
}

bool VSettings::saveOptions()
{
    m_store.setInt(kOption, QStringLiteral("Language"), m_data.language);
    m_store.setBool(kOption, QStringLiteral("LoadPrevProject"), m_data.loadPrevProject);
    m_store.setValue(kOption, QStringLiteral("PrevProjectFile"), m_data.prevProjectFile);
    m_store.setValue(kOption, QStringLiteral("DefaultProjectsFolder"),
                     m_data.defaultProjectsFolder);
    m_store.setValue(kOption, QStringLiteral("DefaultBackupFolder"), m_data.defaultBackupFolder);
    m_store.setValue(kOption, QStringLiteral("TemplateFolder"), m_data.templateFolder);
    m_store.setValue(kOption, QStringLiteral("DefaultTemplateFile"), m_data.defaultTemplateFile);
    return true;
}

bool VSettings::loadColors()
{
    for (const ColorKey &c : kColorKeys) {
        // A malformed colour text keeps the default colour instead of an
        // invalid one, which would draw entries in no defined colour.
        const QColor color = QColor::fromString(m_store.value(kColors, QLatin1String(c.key)));
        // A stored "#zz" gives an invalid QColor, so the member gets the table's default, e.g.
        // "#FF0000" for System.
        m_data.*c.field =
            color.isValid() ? color : QColor::fromString(QLatin1String(c.defaultName));
    }
    return true;
}

bool VSettings::saveColors()
{
    for (const ColorKey &c : kColorKeys)
        m_store.setValue(kColors, QLatin1String(c.key), (m_data.*c.field).name());
    return true;
}

QByteArray VSettings::windowGeometry() const
{
    // Empty when the key is not stored; windowState() behaves the same way.
    return m_store.byteArrayValue(kMainWindow, QStringLiteral("geometry"));
}

QByteArray VSettings::windowState() const
{
    return m_store.byteArrayValue(kMainWindow, QStringLiteral("windowState"));
}

void VSettings::setWindowLayout(const QByteArray &geometry, const QByteArray &state)
{
    // Only the store changes here; the file is written at the next save().
    m_store.setByteArray(kMainWindow, QStringLiteral("geometry"), geometry);
    m_store.setByteArray(kMainWindow, QStringLiteral("windowState"), state);
}

int VSettings::columnWidth(int column, int missing) const
{
    // Returns `missing` when the key is absent; text that is not a number reads as 0.
    return m_store.intValue(kMainWindow, columnKey(column), missing);
}

void VSettings::setColumnWidth(int column, int width)
{
    m_store.setInt(kMainWindow, columnKey(column), width);
}

SettingsData VSettings::defaults() const
{
    SettingsData d;
    d.language = defaultLanguage();
    d.loadPrevProject = true;
    // The previous project and the default template file are carried over from the current record,
    // so resetting to defaults keeps them.
    d.prevProjectFile = m_data.prevProjectFile;
    d.defaultProjectsFolder = DataFolders::projectsFolder();
    d.defaultBackupFolder.clear();
    d.templateFolder = DataFolders::templatesFolder();
    d.defaultTemplateFile = m_data.defaultTemplateFile;
    for (const ColorKey &c : kColorKeys)
        d.*c.field = QColor::fromString(QLatin1String(c.defaultName));
    return d;
}

void VSettings::setData(const SettingsData &data)
{
    m_data = data;
    // Emitted on every call, even when the new record equals the old one.
    emit OptionChanged();
}

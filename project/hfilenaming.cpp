/*
 * Expands the project's naming pattern into an archive file name and builds its path inside the
 * given folder. fileName stores the caller's version text and reads the clock once. expand then
 * walks the pattern, copying literal text and passing each %-token inside angle brackets to
 * appendToken, which formats it from that single instant, the naming counter or the project. A
 * name that fails expansion, or one that could leave the folder, gives an empty path.
 */
#include "project/hfilenaming.h"

#include "engine/backupmanifest.h"
#include "platform/platform.h"
#include "project/vproject.h"

#include <QFileInfo>

namespace {

// `value` right-aligned in at least `digits` digits, zero padded; a negative
// value keeps its minus sign in front of the padded digits.
QString number(int value, int digits, int base = 10)
{
    // Widened to 64 bits so that negating INT_MIN cannot overflow; -5 with 2 digits gives "-05".
    const qint64 v = value;
    const QString text = QString::number(v < 0 ? -v : v, base);
    const QString padded = text.rightJustified(digits, u'0');
    return v < 0 ? QStringLiteral("-") + padded : padded;
}

} // namespace

HFileNaming::HFileNaming(const VProject &project, Clock clock)
    : m_project(project), m_naming(project.record().naming), m_clock(std::move(clock))
{}

HFileNaming::~HFileNaming() = default;

void HFileNaming::captureInstant()
{
    // An empty std::function tests false, so a HFileNaming built without a clock falls back to
    // local time.
    m_instant = m_clock ? m_clock() : QDateTime::currentDateTime();
}

QString HFileNaming::fileName(const QString &folder, const QString &extension, bool *exists,
                              const QString &versionText)
{
    m_versionText = versionText;
    captureInstant();
    QString name;
    // The name must stay a name inside the backup folder: no folder part (a
    // pattern "../x" or a title holding "/"), no NUL, not empty, "." or "..".
    if (!expand(m_naming.Pattern, &name) || name.isEmpty() || name == QLatin1String(".") ||
        name == QLatin1String("..") || name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        return QString();
    // The extension goes to makePath separately, so the checks above see only the expanded
    // pattern.
    const QString path = Platform::instance()->makePath(QString(), folder, name, extension);
    if (exists)
        *exists = QFileInfo::exists(path);
    return path;
}

bool HFileNaming::expand(const QString &pattern, QString *result) const
{
    QString out;
    bool inGroup = false;
    // For an empty pattern last is -1, so the loop never runs and the result is empty, which
    // fileName then rejects.
    const qsizetype last = pattern.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        const QChar c = pattern.at(i);
        if (!inGroup) {
            if (c == u'<')
                inGroup = true;
            else
                out += c;
        } else if (c == u'>') {
            inGroup = false;
        } else if (c == u'%') {
            // A token character must follow, and the group must still be
            // closed after it.
            if (i + 1 >= last)
                return false;
            // Example: "<%Y>" has last 4; at '%' i is 2 and 3 < 4 passes, 'Y' is read and '>' at 4
            // closes the group. In "<%Y" last is 2, i + 1 equals last, and expansion fails.
            ++i;
            if (!appendToken(pattern.at(i), &out))
                return false;
        } else {
            // Any other character inside a group, a nested '<' or a space among them, makes the
            // pattern invalid.
            return false;
        }
    }
    // An unclosed group such as "a<" is invalid even though every character before it was
    // accepted.
    if (inGroup)
        return false;
    *result = out;
    return true;
}

bool HFileNaming::appendToken(QChar token, QString *out) const
{
    const QDate date = m_instant.date();
    const QTime time = m_instant.time();
    const int counter = m_naming.Counter;
    // Counter tokens keep only the low digits: counter 12345 gives %N "2345", %n "45", %c "5" and
    // %X "3039".
    switch (token.unicode()) {
    case u'Y':
        *out += number(date.year(), 4);
        break;
    case u'y':
        *out += number(date.year() % 100, 2);
        break;
    case u'M':
        *out += number(date.month(), 2);
        break;
    case u'D':
        *out += number(date.day(), 2);
        break;
    case u'h':
        *out += number(time.hour(), 2);
        break;
    case u'm':
        *out += number(time.minute(), 2);
        break;
    case u's':
        *out += number(time.second(), 2);
        break;
    case u'N':
        *out += number(counter % 10000, 4);
        break;
    case u'C':
        *out += number(counter % 1000, 3);
        break;
    case u'n':
        *out += number(counter % 100, 2);
        break;
    case u'c':
        *out += number(counter % 10, 1);
        break;
    case u'X':
        *out += number(counter % 65536, 4, 16);
        break;
    case u'x':
        *out += number(counter % 256, 2, 16);
        break;
    case u'f': {
        // A project that has never been saved has no file path, so %f adds nothing.
        QString name;
        if (!m_project.filePath().isEmpty())
            Platform::instance()->splitPath(m_project.filePath(), nullptr, nullptr, &name, nullptr);
        *out += name;
        break;
    }
    case u't':
        *out += m_project.title();
        break;
    case u'v':
        *out += m_versionText;
        break;
    case u'T':
        *out += BackupManifest::typeLetter(m_project.chainStep().type);
        break;
    default:
        // An unknown token character invalidates the whole pattern, not just that group.
        return false;
    }
    return true;
}

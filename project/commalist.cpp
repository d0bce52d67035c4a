/*
 * Splits a rule's comma text into items and joins them back; empty text gives no items.
 */
#include "project/commalist.h"

QStringList CommaList::split(const QString &text)
{
    if (text.isEmpty())
        return QStringList();
    return text.split(QLatin1Char(','), Qt::KeepEmptyParts);
}

QString CommaList::join(const QStringList &list)
{
    return list.join(QLatin1Char(','));
}

#pragma once

#include <QString>

// `path` with every "\" turned into "/", the separator the program uses
// inside; paths typed or pasted in Windows form are stored the same way.
inline QString slashPath(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

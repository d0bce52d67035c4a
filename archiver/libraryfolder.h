#pragma once

#include <QString>

// The folder this library was loaded from, where its modules lie beside it.
class LibraryFolder final
{
public:
    static QString path();
};

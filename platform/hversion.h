#pragma once

#include <QString>

// Reads the version resource of a Windows executable or library (PE) file and
// keeps its ten standard string values, read from the first listed
// translation (040904B0 when the file lists none). A missing file, a file
// without version resource or any read failure gives ten empty values.
class HVersion final
{
public:
    enum Value
    {
        CompanyName = 0,
        FileDescription,
        FileVersion,
        InternalName,
        LegalCopyright,
        LegalTradeMarks,
        OriginalFilename,
        ProductName,
        ProductVersion,
        Comments,
        ValueCount
    };

    explicit HVersion(const QString &fileName);
    virtual ~HVersion();

    // The value at `index` (0 CompanyName … 9 Comments); empty when out of range.
    QString value(int index) const;
    // The translation that was read: language in the high 16 bits, code page low.
    quint32 translation() const { return m_translation; }

private:
    quint32 m_translation = 0x040904B0;
    QString m_values[ValueCount];
};

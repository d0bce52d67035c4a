#include "jobprogress.h"

#include "engine/entryname.h"

void JobProgress::setCurrentFile(const QByteArray &name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_currentFile = name;
}

QString JobProgress::currentFile() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return EntryName::display(m_currentFile);
}

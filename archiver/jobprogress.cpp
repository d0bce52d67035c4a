#include "jobprogress.h"

void JobProgress::setCurrentFile(const QString &name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_currentFile = name;
}

QString JobProgress::currentFile() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_currentFile;
}

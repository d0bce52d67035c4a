/*
 * The mutex guards the name buffer, written by the job thread and read by the dialog's thread.
 */
#include "jobprogress.h"

#include "engine/entryname.h"

void JobProgress::setCurrentFile(QByteArrayView name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_currentFile.resize(0);
    m_currentFile.append(name);
}

QString JobProgress::currentFile() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return EntryName::display(m_currentFile);
}

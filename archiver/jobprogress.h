#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <atomic>
#include <mutex>

// What a running archive job shares with the thread that watches it: bytes
// done of the total, the file being written, the cancel request and the end.
class JobProgress final
{
public:
    void setTotal(qint64 bytes) { m_total = bytes; }
    qint64 total() const { return m_total; }
    void addDone(qint64 bytes) { m_done += bytes; }
    qint64 done() const { return m_done; }

    // The name's bytes are copied as they are into a buffer kept from file
    // to file (no allocation or conversion per file) and made readable only
    // when asked for.
    void setCurrentFile(QByteArrayView name);
    QString currentFile() const;

    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }

    void setFinished() { m_finished = true; }
    bool isFinished() const { return m_finished; }

private:
    std::atomic<qint64> m_total{0};
    std::atomic<qint64> m_done{0};
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_finished{false};
    mutable std::mutex m_mutex;
    QByteArray m_currentFile;
};

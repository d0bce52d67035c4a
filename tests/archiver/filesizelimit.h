#pragma once

#include <sys/resource.h>

// A file-size limit for this process while the object lives: a write past it
// fails with "File too large" rather than raising SIGXFSZ, as it does for a
// user whose limit is set (ulimit -f).
class FileSizeLimit final
{
public:
    explicit FileSizeLimit(long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isValid() const { return m_valid; }

    // The reason a write past the limit fails with.
    static constexpr char kReason[] = "File too large";

private:
    rlimit m_saved = {};
    void (*m_handler)(int) = nullptr;
    bool m_valid = false;
};

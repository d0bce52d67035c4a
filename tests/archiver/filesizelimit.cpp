/*
 * The constructor saves the current RLIMIT_FSIZE, ignores SIGXFSZ and lowers only the soft limit
 * to the given bytes; the destructor puts both back.
 */
#include "filesizelimit.h"

#include <csignal>

FileSizeLimit::FileSizeLimit(long long bytes)
{
    m_valid = ::getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = m_saved;
    limited.rlim_cur = rlim_t(bytes);
    // The object is valid only when both reading and setting the limit worked; the signal handler
    // is restored in any case.
    m_valid = m_valid && ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    if (m_valid)
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
    std::signal(SIGXFSZ, m_handler);
}

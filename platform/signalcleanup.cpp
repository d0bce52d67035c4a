/*
 * Removes a run's registered paths when SIGINT, SIGTERM or SIGHUP arrives, then exits with 128
 * plus the signal number. Paths live in a fixed table of sixteen slots that add() fills and
 * forget() frees; the handler only reads that table and calls unlink, rmdir and _exit. Scope
 * installs the three actions and later restores the previous ones; Hold blocks the signals in the
 * calling thread.
 */
#include "platform/signalcleanup.h"

#include <QFile>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int kSlots = 16;
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A fixed table the handler can read without allocating: each slot's path is
// complete before its kind is set, and the kind is cleared before the path
// is reused.
struct Slot
{
    std::atomic<int> kind{0}; // 0 free, 1 file, 2 folder
    char path[PATH_MAX];
};
Slot g_slots[kSlots];
struct sigaction g_previous[3];

extern "C" void onSignal(int number)
{
    // Pass 1 unlinks every file slot and pass 2 removes the folder slots, so the registered files
    // are gone before rmdir is tried on their folders.
    for (int pass = 1; pass <= 2; ++pass) {
        for (Slot &slot : g_slots) {
            if (slot.kind.load() != pass)
                continue;
            if (pass == 1)
                ::unlink(slot.path);
            else
                ::rmdir(slot.path);
        }
    }
    ::_exit(128 + number);
}

sigset_t handledSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int number : kSignals)
        sigaddset(&set, number);
    return set;
}

bool add(const QString &path, int kind)
{
    const QByteArray bytes = QFile::encodeName(path);
    // The handler needs the whole path with its terminating NUL inside the slot, which is why
    // size()+1 bytes are copied and a path of PATH_MAX bytes or more is refused.
    if (bytes.isEmpty() || bytes.size() >= PATH_MAX)
        return false;
    for (Slot &slot : g_slots) {
        if (slot.kind.load() != 0)
            continue;
        std::memcpy(slot.path, bytes.constData(), size_t(bytes.size()) + 1);
        slot.kind.store(kind);
        return true;
    }
    return false;
}

} // namespace

SignalCleanup::Scope::Scope()
{
    struct sigaction action = {};
    action.sa_handler = onSignal;
    // Masking all three signals while the handler runs keeps a second signal from cutting into a
    // cleanup already under way.
    action.sa_mask = handledSignals();
    for (int i = 0; i < 3; ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
}

SignalCleanup::Scope::~Scope()
{
    for (int i = 0; i < 3; ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
}

SignalCleanup::Hold::Hold()
{
    const sigset_t set = handledSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

SignalCleanup::Hold::~Hold()
{
    const sigset_t set = handledSignals();
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

bool SignalCleanup::addFile(const QString &path)
{
    return add(path, 1);
}

bool SignalCleanup::addFolder(const QString &path)
{
    return add(path, 2);
}

void SignalCleanup::forget(const QString &path)
{
    const QByteArray bytes = QFile::encodeName(path);
    for (Slot &slot : g_slots) {
        if (slot.kind.load() != 0 && bytes == slot.path)
            slot.kind.store(0);
    }
}

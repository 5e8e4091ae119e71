#include "SignalGuard.h"

#include <QFile>

#include <array>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// What the handlers use, made ready before any signal: a handler may only call functions that
// are safe in one (unlink, write, _exit), and must not allocate.
struct Prepared
{
    char leftover[PATH_MAX + 1] = {};
    char message[1024] = {};
    size_t messageLength = 0;
    int errorDescriptor = STDERR_FILENO;
};
Prepared prepared;
volatile std::sig_atomic_t stopMarked = 0;

constexpr std::array crashSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::array stopSignals{SIGINT, SIGTERM};
std::array<struct sigaction, crashSignals.size()> previousCrash{};
std::array<struct sigaction, stopSignals.size()> previousStop{};

// A crash may come from a stack run out: the handler runs on a stack of its own.
alignas(16) char handlerStack[64 * 1024];
stack_t previousStack{};

extern "C" void onCrash(int)
{
    if (prepared.leftover[0] != '\0')
        ::unlink(prepared.leftover);
    if (::write(prepared.errorDescriptor, prepared.message, prepared.messageLength) < 0) {
        // nowhere left to say it
    }
    ::_exit(1);
}

extern "C" void onStop(int)
{
    stopMarked = 1;
}

template <size_t N>
void install(const std::array<int, N>& numbers, void (*handler)(int), int flags,
             std::array<struct sigaction, N>& previous)
{
    struct sigaction action
    {
    };
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < N; ++i)
        ::sigaction(numbers[i], &action, &previous[i]);
}

template <size_t N>
void restore(const std::array<int, N>& numbers, const std::array<struct sigaction, N>& previous)
{
    for (size_t i = 0; i < N; ++i)
        ::sigaction(numbers[i], &previous[i], nullptr);
}

} // namespace

SignalGuard::SignalGuard(const QString& leftover, const QByteArray& message)
{
    const QByteArray path = QFile::encodeName(leftover);
    std::strncpy(prepared.leftover, path.constData(), sizeof prepared.leftover - 1);
    prepared.messageLength = std::min(size_t(message.size()), sizeof prepared.message);
    std::memcpy(prepared.message, message.constData(), prepared.messageLength);
    // Standard error as it is now: a reader may send it elsewhere for a while.
    prepared.errorDescriptor = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (prepared.errorDescriptor < 0)
        prepared.errorDescriptor = STDERR_FILENO;
    stopMarked = 0;

    stack_t stack{};
    stack.ss_sp = handlerStack;
    stack.ss_size = sizeof handlerStack;
    ::sigaltstack(&stack, &previousStack);
    install(crashSignals, onCrash, int(SA_ONSTACK | SA_RESETHAND), previousCrash);
    install(stopSignals, onStop, SA_RESTART, previousStop);
}

SignalGuard::~SignalGuard()
{
    restore(crashSignals, previousCrash);
    restore(stopSignals, previousStop);
    ::sigaltstack(&previousStack, nullptr);
    if (prepared.errorDescriptor != STDERR_FILENO)
        ::close(prepared.errorDescriptor);
    prepared = Prepared{};
}

bool SignalGuard::stopRequested()
{
    return stopMarked != 0;
}

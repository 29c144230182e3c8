/*
 * Changes the process-wide handling of SIGXFSZ on Unix systems and compiles to an empty function
 * elsewhere.
 */
#include "platform/file_size_signal.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <csignal>

void ignoreFileSizeLimitSignal()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
}
#else
void ignoreFileSizeLimitSignal() {}
#endif

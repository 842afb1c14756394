/*
 * Registers endAtOnce with atexit at most once; while armed, it flushes the C streams and leaves
 * through _exit(1), skipping the handlers registered before it.
 */
#include "AbruptExit.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace lark::platform {

namespace {
std::atomic<bool> g_armed{false};
std::atomic<bool> g_registered{false};

void endAtOnce()
{
    if (!g_armed.load())
        return;
    std::fflush(nullptr);
    _exit(1);
}
} // namespace

void armAbruptExit()
{
    if (!g_registered.exchange(true))
        std::atexit(endAtOnce);
    g_armed = true;
}

void disarmAbruptExit()
{
    g_armed = false;
}

} // namespace lark::platform

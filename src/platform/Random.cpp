/*
 * Advances one process-wide 32-bit state under a mutex, so all threads draw from a single
 * sequence.
 */
#include "platform/Random.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace vx {
namespace {
std::mutex g_randLock;
uint32_t g_seed = 1;
std::once_flag g_seedOnce;
} // namespace

int Rand()
{
    std::lock_guard<std::mutex> lock(g_randLock);
    // Unsigned, so overflow wraps modulo 2^32 as the rule needs. From seed 1 the state becomes
    // 2745024, and its bits 16 to 30 give 41.
    g_seed = g_seed * 214013u + 2531011u;
    return int((g_seed >> 16) & 0x7FFF);
}

void SRand(uint32_t seed)
{
    std::lock_guard<std::mutex> lock(g_randLock);
    g_seed = seed;
}

void SeedRandOnce()
{
    std::call_once(g_seedOnce, [] {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        SRand(uint32_t(std::chrono::duration_cast<std::chrono::seconds>(now).count()));
    });
}

} // namespace vx

// The system clock and local time on POSIX.
#include "platform/os_time.h"

#include <cerrno>
#include <ctime>

#include "platform/os_error.h"

void os_time_now(int64_t* out_sec, int32_t* out_nsec)
{
    struct timespec now;
    // CLOCK_REALTIME follows the wall clock, so it can jump when the clock is set.
    clock_gettime(CLOCK_REALTIME, &now);
    *out_sec = now.tv_sec;
    *out_nsec = static_cast<int32_t>(now.tv_nsec);
}

bool os_time_local(int64_t seconds, os_time_parts* out_parts)
{
    *out_parts = {};
    time_t t = static_cast<time_t>(seconds);
    struct tm local;
    // tzset makes changes to TZ take effect, since localtime_r need not read it itself.
    tzset();
    if (!localtime_r(&t, &local)) {
        os_set_last_error(EOVERFLOW);
        return false;
    }
    // tm_year counts years from 1900 and tm_mon counts months from 0, so both are shifted.
    out_parts->year = local.tm_year + 1900;
    out_parts->month = local.tm_mon + 1;
    out_parts->day = local.tm_mday;
    out_parts->hour = local.tm_hour;
    out_parts->minute = local.tm_min;
    out_parts->second = local.tm_sec;
    out_parts->weekday = local.tm_wday;
    return true;
}

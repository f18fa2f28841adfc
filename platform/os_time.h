// The system clock and local time.
#pragma once
#include <cstdint>

// A moment broken down in local time.
struct os_time_parts {
    int year;     // e.g. 2007
    int month;    // 1-12
    int day;      // 1-31
    int hour;     // 0-23
    int minute;   // 0-59
    int second;   // 0-60
    int weekday;  // 0 Sunday - 6 Saturday
};

// The current time (UTC) as seconds and nanoseconds since 1970-01-01.
void os_time_now(int64_t* out_sec, int32_t* out_nsec);
// SECONDS since 1970-01-01 UTC in the local time zone (TZ rules). False when out of range.
bool os_time_local(int64_t seconds, os_time_parts* out_parts);

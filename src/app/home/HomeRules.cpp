/*
 * Turns a time in seconds into a smooth cosine pulse that repeats every 3.2 s: 0 at 0 s, 0.5 at
 * 0.8 s, 1 at 1.6 s.
 */
#include "app/home/HomeRules.h"

#include <cmath>
#include <numbers>

double HomeRules::tutorPulse(double seconds)
{
    const double period = 3.2;
    return 0.5 - 0.5 * std::cos(2 * std::numbers::pi * std::fmod(seconds, period) / period);
}

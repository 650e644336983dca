/*
 * Writes a double in fixed notation through std::to_chars, with non-finite values spelled out by
 * hand.
 */
#include "FixedDecimal.h"

#include <array>
#include <charconv>
#include <algorithm>
#include <cmath>

QString fixedDecimal(double value, int decimals)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("nan") : value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    // 309 integer digits at most, a sign, a point and the decimals.
    std::array<char, 400> buffer{};
    // The clamp bounds the length: 309 + 1 + 1 + 60 = 371 characters fit in 400, so the conversion
    // cannot run out of room.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, std::clamp(decimals, 0, 60));
    return QString::fromLatin1(buffer.data(), int(result.ptr - buffer.data()));
}

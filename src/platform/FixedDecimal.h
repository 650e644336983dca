#pragma once

#include <QString>

// A number with a fixed count of decimals, written as C's printf writes "%.Nf": from the exact
// binary value, a tie to the even digit (1.25 → "1.2"), a point whatever the locale.
// QString::asprintf rounds its own way (1.25 → "1.3").
QString fixedDecimal(double value, int decimals);

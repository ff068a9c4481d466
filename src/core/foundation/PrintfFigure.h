#pragma once

#include <QString>

// A figure with a fixed number of decimals, written exactly as C's printf writes "%.<decimals>f"
// in the C locale: from the double's binary value, exact ties to the even digit (12.25 gives
// "12.2", 0.15 gives "0.1"), a point in every locale, no grouping, a minus kept on a value that
// rounds to zero (-0.04 gives "-0.0"), "inf" and "nan" as printf writes them. Qt's own
// formatting rounds ties away from zero, so every figure given as a printf format goes through
// here.
QString printfFixed(double value, int decimals);

// Locale-free numerals of doubles, and the rate editor's reading of what the user typed. These texts
// are never localised: they go into input fields and badges, where the point is the separator.
#pragma once

#include <string>
#include <string_view>

namespace cambrel {

// The shortest numeral that reads back as the same double, laid out as the page's Number#toString
// does: plain from 0.000001 up to 1e21 ("0.895588", "1234.5"), exponent form outside ("1.5e-7",
// "1e+21"); "0" for both zeros, "NaN", "Infinity", "-Infinity".
std::string shortestNumeral(double x);

// White space anywhere is removed ("1 234,5" and a pasted narrow no-break space alike), the first
// comma becomes the point, and what remains must be a decimal number such as "-1.5e3", ".5", "5." or
// "Infinity". The empty text is 0; anything else is NaN: "1,234.5" becomes "1.234.5" and is NaN.
double parseTypedNumber(std::string_view text);

// Rounded to 6 significant digits (ties away from zero, on the double's exact value) and written by
// shortestNumeral: 0.8955883 gives "0.895588", 1.7104149e-7 gives "1.71041e-7", which
// parseTypedNumber reads back. Empty for a value that is not finite, so a form shows no "NaN".
std::string toSixSignificant(double x);

}  // namespace cambrel

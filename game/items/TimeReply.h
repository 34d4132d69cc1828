#pragma once
#include <string_view>

namespace game {

// Reads the time service's reply body: Unix seconds as a decimal number, optionally wrapped in double
// quotes. Every '"' is removed first and surrounding blanks are ignored; a body that is not a number reads
// as 0. A number too large for a double reads as +/-infinity, NaN stays NaN: the caller's date range
// check turns those into the default selection. Pure, total, for any bytes of any length.
double ReadTimeReply(std::string_view body);

}  // namespace game

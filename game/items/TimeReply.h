#pragma once
#include <optional>
#include <string_view>

namespace game {

// Reads the time service's reply body: Unix seconds as a decimal number, optionally wrapped in double
// quotes. Every '"' is removed first and surrounding blanks are ignored. A body that is not a number (a
// word, nothing, an error page, a portal's login page; also "nan" and "inf") is no time at all: none. A
// number too large for a double reads as +/-infinity, for the caller's date range check to refuse. Pure,
// total, for any bytes of any length.
std::optional<double> ReadTimeReply(std::string_view body);

}  // namespace game

#pragma once
#include <string>
#include <string_view>

namespace eng {

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates or code points above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// The text as valid UTF-8: every byte that does not belong to a well-formed sequence becomes U+FFFD,
// as a phone's decoder reads it.
std::string ToValidUtf8(std::string_view bytes);

}  // namespace eng

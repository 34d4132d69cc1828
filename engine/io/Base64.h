#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// Standard base64 with padding (RFC 4648), as JSON bodies carry bytes.
std::string Base64Encode(std::string_view bytes);
// Nothing when `text` is not canonical padded base64.
std::optional<std::string> Base64Decode(std::string_view text);
// The URL-safe alphabet, without padding.
std::string Base64UrlEncode(std::string_view bytes);

}  // namespace eng

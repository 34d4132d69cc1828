#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace srv {

// What the server accepts from a client, checked before anything is stored.
bool IsId(std::string_view s);      // 1..64 of [A-Za-z0-9_.-]: saved-game names, achievement and board ids
bool IsDevice(std::string_view s);  // 16..128 of [A-Za-z0-9_-]
bool IsName(
    std::string_view s);  // 1..20 of letters, digits, spaces and _-. ; not only spaces, no outer spaces
bool IsLinkCode(std::string_view s);  // 8 of the link-code alphabet
// Strict standard base64 (padding required, no whitespace); none when malformed.
std::optional<std::string> DecodeBase64(std::string_view s);
// How deep the JSON text nests, counted without parsing (brackets outside strings).
int JsonDepth(std::string_view text);
// A whole non-negative decimal number within [lo, hi]; none otherwise.
std::optional<int64_t> ParseBounded(std::string_view s, int64_t lo, int64_t hi);

}  // namespace srv

#pragma once
#include <string>
#include <string_view>

namespace srv {

// Random secrets from the system's generator (OpenSSL) and the one-way form they are stored in.
std::string RandomToken();            // 256 random bits as unpadded base64url (43 characters)
std::string RandomLinkCode();         // 8 characters of kLinkCodeAlphabet, uniformly drawn
std::string RandomHex(size_t bytes);  // bytes random bytes in lower-case hex
std::string Sha256Hex(std::string_view s);

inline constexpr std::string_view kLinkCodeAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";

}  // namespace srv

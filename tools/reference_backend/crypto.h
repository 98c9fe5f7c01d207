#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ekyc::backend {

// Cryptographically strong random bytes (OpenSSL); throws when the generator fails.
std::string randomBytes(std::size_t count);
std::string randomHex(std::size_t byteCount);
// A uniformly distributed decimal code of the given length.
std::string randomDigits(std::size_t length);

std::string hmacSha256(std::string_view key, std::string_view data);
std::string toHex(std::string_view bytes);

std::string base64UrlEncode(std::string_view bytes);
// Empty optional-like result: returns false when the text is not unpadded base64url.
bool base64UrlDecode(std::string_view text, std::string& out);

// Comparison whose duration does not depend on where the texts differ.
bool constantTimeEquals(std::string_view a, std::string_view b);

// AES-256-GCM with a random nonce; the result is nonce | tag | ciphertext, hex encoded.
std::string sealText(std::string_view key32, std::string_view plain);
// Returns false when the sealed text was not made with this key or was altered.
bool openText(std::string_view key32, std::string_view sealedHex, std::string& plain);

}  // namespace ekyc::backend

// Text from outside the tool (folder and file names) on its way into JSON, which must be
// UTF-8: a name that isn't is carried twice, as text and as its bytes.
#pragma once

#include <string>
#include <string_view>

// Whether the bytes are UTF-8 as JSON requires it: shortest forms only, no surrogates, nothing
// above U+10FFFF.
bool isUtf8Text(std::string_view text);

// Appends the text as a JSON string, quotes included: '"', '\' and the control characters
// (C0, DEL and C1) escaped, and each byte that is not part of a UTF-8 character as U+FFFD.
void appendJsonString(std::string& out, std::string_view text);

// Appends the bytes in base64 (RFC 4648, with padding).
void appendBase64(std::string& out, std::string_view bytes);

// Appends "key":"text" and, where the text is not UTF-8, ,"key_bytes":"its bytes in base64".
void appendJsonName(std::string& out, std::string_view key, std::string_view text);

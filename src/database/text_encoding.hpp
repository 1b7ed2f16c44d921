#pragma once

#include <string>
#include <string_view>

namespace ondalink::db {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// Windows-1252 bytes as UTF-8. The five bytes the code page leaves undefined map to
// the C1 controls of the same value, as web browsers read them, so nothing is lost.
std::string windows1252_to_utf8(std::string_view bytes);

// The schedule files come as UTF-8 or as Windows-1252 (most of them): valid UTF-8
// is kept as it is, anything else is read as Windows-1252.
std::string decode_schedule_text(std::string bytes);

// The text without the Unicode white space (U+0009 to U+000D, U+0020, U+0085,
// U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000) at
// either end.
std::string_view trim_white_space(std::string_view text);

}  // namespace ondalink::db

#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondalink::fuzz {

// What every backup reader relies on, checked on any text: the records follow each other
// and cover the text, each ended by LF or CR LF but the last; a record's fields come back
// the same once escaped and joined, and the joined record is one record.
void check_csv_structure(std::string_view text);

// The fields of each record after the header, as the readers take them; nothing when a
// reader must refuse the text: a quote left open, no header, or a header naming other
// columns than one of `headers` (letter case and blanks aside). A UTF-8 byte-order mark
// is no part of the text, and text that is not UTF-8 is Windows-1252.
std::optional<std::vector<std::vector<std::string>>> backup_records(std::string_view text,
                                                                    std::initializer_list<std::string_view> headers);

// The field, or "" past the last one.
std::string_view field_or_empty(const std::vector<std::string>& fields, std::size_t index);

}  // namespace ondalink::fuzz

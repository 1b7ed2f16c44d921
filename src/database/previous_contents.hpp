#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "database/sqlite.hpp"

namespace ondalink::db {

// What an import replaced, kept so that it can be put back: a table's rows are
// copied to "<table>_previous" (its columns, its rows, ids included) before the
// import changes them. One copy a table; the next import replaces it.

// Inside the caller's write transaction: copies the table's rows, replacing an
// earlier copy. The number of rows copied.
Result<std::size_t> keep_previous_contents(Connection& connection, std::string_view table);

// In one transaction, the table takes back the rows of its copy, which is then
// dropped. The number of rows put back; an error when there is no copy.
Result<std::size_t> put_back_previous_contents(const std::filesystem::path& file, std::string_view table);

}  // namespace ondalink::db

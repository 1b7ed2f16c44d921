#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "database/result.hpp"

namespace ondalink::db {

// What a backup must be to be taken for one: its kind's name in the refusal
// ("des mémoires") and the headers it may begin with, its own export's first.
struct BackupKind {
  std::string_view described;
  std::vector<std::string_view> headers;
};

// One record of a backup after its header: its fields and the file line (from 1)
// it begins on, to name it when it is left out.
struct BackupRecord {
  std::vector<std::string> fields;
  std::size_t line = 0;
};

// The records of a backup file, refused unless its first record is one of the
// kind's headers, or names the same columns (blanks and letter case aside):
// "ce fichier n'est pas une sauvegarde des mémoires (en-tête : key;value)". A file a spreadsheet saved is taken too: a UTF-8 byte-order mark
// is dropped, and text that is not UTF-8 is read as Windows-1252. Also refused:
// not a regular file, unreadable, or ending inside quotes ("guillemet non fermé
// (ligne 3)", the line of the open quote: a stray quote would otherwise swallow
// the records after it).
Result<std::vector<BackupRecord>> read_backup_records(const std::filesystem::path& csv, const BackupKind& kind);

// The lines left out of an import, as the status names them: "3 lignes ignorées
// (lignes 12, 40, 41)", the first ten of them then "…". Empty when there are none.
std::string skipped_lines_text(const std::vector<std::size_t>& lines);

}  // namespace ondalink::db

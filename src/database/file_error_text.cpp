/*
 * Builds the one-line messages shown when a file operation fails. Both functions end in
 * file_problem_text, so the path and separator look the same whether the reason comes from an
 * error number or from the program.
 */
#include "database/file_error_text.hpp"

#include <cerrno>
#include <string_view>
#include <system_error>

namespace ondalink::db {

namespace {

std::string_view in_french(int error_number) {
  switch (error_number) {
    case ENOENT: return "fichier ou dossier introuvable";
    case EACCES:
    case EPERM: return "permission refusée";
    case ENOSPC: return "disque plein";
    case EDQUOT: return "quota de disque dépassé";
    case EROFS: return "disque en lecture seule";
    case EISDIR: return "c'est un dossier";
    case ENOTDIR: return "un élément du chemin n'est pas un dossier";
    case EFBIG: return "fichier trop grand";
    case EILSEQ: return "texte non valide";
    // An empty view means there is no French text, and file_error_text then shows the system's
    // message alone, without parentheses.
    default: return {};
  }
}

}  // namespace

std::string file_error_text(const std::filesystem::path& path, int error_number) {
  // The generic category reads the number as an errno value, matching the constants in in_french.
  const std::string system = std::error_code(error_number, std::generic_category()).message();
  const std::string_view french = in_french(error_number);
  if (french.empty()) return file_problem_text(path, system);
  return file_problem_text(path, std::string(french) + " (" + system + ")");
}

std::string file_problem_text(const std::filesystem::path& path, const std::string& reason) {
  return path.string() + " : " + reason;
}

}  // namespace ondalink::db

#pragma once

#include <filesystem>
#include <string>

namespace ondalink::db {

// A failed file operation as the operator reads it: the path, then in French what
// went wrong, the system's own text after it in parentheses
// ("/home/op/x.csv : fichier ou dossier introuvable (No such file or directory)").
// An error without a French text of its own keeps the system's.
std::string file_error_text(const std::filesystem::path& path, int error_number);

// The path and a reason of the program's own ("… : pas un fichier ordinaire").
std::string file_problem_text(const std::filesystem::path& path, const std::string& reason);

}  // namespace ondalink::db

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "database/text_encoding.hpp"
#include "database/whole_file.hpp"
#include "app/app.hpp"

namespace ondalink {

namespace {

constexpr std::string_view kWikiFileName = "info.txt";

// What info.txt holds on a first start.
constexpr std::string_view kBuiltInWikiText =
    "============================================================\n"
    "              ONDALINK - MINI WIKI\n"
    "============================================================\n"
    "Fichier info.txt éditable.\n"
    "\n"
    "1. CONFIGURATION INITIALE : Ouvrez \"⚙ Paramètres de Communication\", choisissez le port COM de "
    "l'IC-7300 (115200 bauds) et connectez.\n"
    "2. CONTRÔLE VFO : Molette ou Saisie en MHz, flèches clavier pour fréquence/pas (STEP).\n"
    "3. PTT : Barre d'espace active l'émission si la souris est sur l'app. TX LOCK active le Toggle PTT.\n"
    "4. BASES DE DONNÉES : SQL local + EiBi Space, synchro stations probables automatique à l'heure UTC.\n"
    "5. BACKUPS : Sauvegardes de vos configurations et de vos mémoires complètes au format CSV.\n";

struct WikiFile {
  std::optional<std::string> text;  // set when the file was read as UTF-8 text
  bool missing = false;             // nothing at all at that path
};

WikiFile read_wiki_file(const std::filesystem::path& path) {
  auto content = db::read_whole_file(path);
  if (content && db::is_valid_utf8(*content)) return {std::move(*content), false};
  if (content || content.error().code != ENOENT) return {};
  // A dangling symbolic link also fails with ENOENT, but it is the operator's.
  std::error_code error;
  const bool missing = std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::not_found;
  return {std::nullopt, missing};
}

}  // namespace

std::filesystem::path App::wiki_file() const { return database().parent_path() / kWikiFileName; }

void App::load_wiki_text() {
  WikiFile file = read_wiki_file(wiki_file());
  if (file.text) {
    wiki_text_ = std::move(*file.text);
    return;
  }
  wiki_text_ = kBuiltInWikiText;
  // A failed write is not reported: the next start simply tries again.
  if (file.missing) (void)db::replace_whole_file(wiki_file(), kBuiltInWikiText);
}

bool App::reload_wiki_text() {
  WikiFile file = read_wiki_file(wiki_file());
  if (!file.text) return false;
  wiki_text_ = std::move(*file.text);
  return true;
}

}  // namespace ondalink

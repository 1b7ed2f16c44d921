/*
 * Checks how the help text is chosen from info.txt, which lies beside the database. The tests
 * prepare that path, start an App on the same environment, then compare the text shown and what is
 * left on disk. A missing file is created with the built-in text, a readable one is shown
 * unchanged, and for an unreadable one the built-in text appears on screen only. A reload in a
 * running App differs: on failure it keeps the text already shown and writes nothing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/app_fixture.hpp"

namespace ondalink {
namespace {

namespace fs = std::filesystem;

// The help text a first start writes, byte for byte.
std::string built_in_text() {
  const char* const lines[] = {
      "============================================================",
      "              ONDALINK - MINI WIKI",
      "============================================================",
      "Fichier info.txt éditable.",
      "",
      "1. CONFIGURATION INITIALE : Ouvrez \"⚙ Paramètres de Communication\", choisissez le port COM de "
      "l'IC-7300 (115200 bauds) et connectez.",
      "2. CONTRÔLE VFO : Molette ou Saisie en MHz, flèches clavier pour fréquence/pas (STEP).",
      "3. PTT : Barre d'espace active l'émission si la souris est sur l'app. TX LOCK active le Toggle PTT.",
      "4. BASES DE DONNÉES : SQL local + EiBi Space, synchro stations probables automatique à l'heure UTC.",
      "5. BACKUPS : Sauvegardes de vos configurations et de vos mémoires complètes au format CSV.",
  };
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\n";
  return text;
}

// Binary mode keeps line endings and stray bytes as given. The ASSERT leaves only this helper, so
// after a failed write the calling test runs on, already marked as failed.
void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << path;
}

class WikiText : public ::testing::Test {
 protected:
  fs::path info() const { return environment.directory() / "info.txt"; }
  std::string info_bytes() const { return test_support::read_text_file(info()); }

  test_support::AppEnvironment environment;
};

TEST_F(WikiText, AFirstStartShowsAndWritesTheBuiltInTextBesideTheDatabase) {
  ASSERT_FALSE(fs::exists(info()));
  App app(environment.services());
  EXPECT_EQ(app.wiki_text(), built_in_text());
  EXPECT_EQ(info_bytes(), built_in_text());
}

TEST_F(WikiText, AnExistingFileIsShownAsItIsAndNotRewritten) {
  // The first content would reveal any normalising: it has a CRLF, a character of four UTF-8 bytes
  // and no final newline. The second is empty, which still counts as an existing file.
  for (const std::string& content : {std::string("Mon aide ⚙ 📻\r\nsans fin de ligne"), std::string()}) {
    write_file(info(), content);
    App app(environment.services());
    EXPECT_EQ(app.wiki_text(), content);
    EXPECT_EQ(info_bytes(), content) << "an empty file is not replaced either";
  }
}

// Something at info.txt that cannot be read as text stays as the operator left it.
TEST_F(WikiText, AnUnreadableFileShowsTheBuiltInTextAndIsLeftAlone) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    // Paired with make because a directory or a dangling link has no bytes of its own to compare.
    std::function<bool(const fs::path&)> untouched;
  };
  // In UTF-8, 0xE9 opens a three-byte sequence, but the q after it is no continuation byte.
  const std::string not_utf8 = "Fr\xE9quence\n";  // Latin-1
  // exists() follows links, so the last check also fails if the built-in text was written through
  // the link, creating absent.txt.
  const Case cases[] = {
      {"not UTF-8", [&](const fs::path& p) { write_file(p, not_utf8); },
       [&](const fs::path& p) { return test_support::read_text_file(p) == not_utf8; }},
      {"a directory", [](const fs::path& p) { fs::create_directory(p); },
       [](const fs::path& p) { return fs::is_directory(p) && fs::is_empty(p); }},
      {"a link to nowhere", [](const fs::path& p) { fs::create_symlink(p.parent_path() / "absent.txt", p); },
       [](const fs::path& p) { return fs::is_symlink(p) && !fs::exists(p); }},
  };
  for (const Case& c : cases) {
    test_support::AppEnvironment fresh;
    const fs::path path = fresh.directory() / "info.txt";
    c.make(path);
    App app(fresh.services());
    EXPECT_EQ(app.wiki_text(), built_in_text()) << c.what;
    EXPECT_TRUE(c.untouched(path)) << c.what;
  }
}

TEST_F(WikiText, AFileWithoutReadPermissionIsLeftAlone) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root from reading";
  write_file(info(), "privé\n");
  ASSERT_EQ(::chmod(info().c_str(), 0), 0);
  App app(environment.services());
  EXPECT_EQ(app.wiki_text(), built_in_text());
  ::chmod(info().c_str(), 0600);
  EXPECT_EQ(info_bytes(), "privé\n");
}

TEST_F(WikiText, ReloadShowsTheEditedFileAndKeepsTheTextWhenItCannotBeRead) {
  write_file(info(), "première version\n");
  App app(environment.services());

  write_file(info(), "seconde version\n");
  EXPECT_TRUE(app.reload_wiki_text());
  EXPECT_EQ(app.wiki_text(), "seconde version\n");

  // 0xC3 needs a continuation byte from 0x80 to 0xBF, and the bracket is 0x28, so this is not
  // valid UTF-8.
  write_file(info(), "\xC3(\n");
  EXPECT_FALSE(app.reload_wiki_text());
  EXPECT_EQ(app.wiki_text(), "seconde version\n");

  fs::remove(info());
  EXPECT_FALSE(app.reload_wiki_text());
  EXPECT_EQ(app.wiki_text(), "seconde version\n");
  EXPECT_FALSE(fs::exists(info())) << "a reload never writes the file";

  // Reading an empty file succeeds: it returns true and clears the text, unlike the missing file
  // above.
  write_file(info(), "");
  EXPECT_TRUE(app.reload_wiki_text());
  EXPECT_EQ(app.wiki_text(), "");
}

}  // namespace
}  // namespace ondalink

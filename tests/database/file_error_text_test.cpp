/*
 * Checks the message built from a path and an errno value. Where a French phrase exists, the
 * system's text follows in brackets; EBUSY has none, so that text stands alone. The expected
 * English depends on the C library's wording.
 */
#include "database/file_error_text.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace ondalink::db {
namespace {

TEST(FileErrorText, TheCommonErrorsReadInFrenchWithThePathAndTheSystemsText) {
  struct Case {
    int error;
    const char* text;
  };
  const Case cases[] = {
      {ENOENT, "/data/x.csv : fichier ou dossier introuvable (No such file or directory)"},
      {EACCES, "/data/x.csv : permission refusée (Permission denied)"},
      {ENOSPC, "/data/x.csv : disque plein (No space left on device)"},
      {EISDIR, "/data/x.csv : c'est un dossier (Is a directory)"},
      {EROFS, "/data/x.csv : disque en lecture seule (Read-only file system)"},
      {EBUSY, "/data/x.csv : Device or resource busy"},
  };
  for (const Case& c : cases) EXPECT_EQ(file_error_text("/data/x.csv", c.error), c.text);
}

}  // namespace
}  // namespace ondalink::db

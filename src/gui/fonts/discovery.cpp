/*
 * Finds font files by asking fontconfig for its best match to a family, weight and slant.
 * Fontconfig nearly always offers something, so each answer is checked against the request before
 * its path is accepted. discover_faces() loads one configuration and runs every row of the query
 * table through find_face(); a face that fails stays empty, adds a message to the caller's list
 * and does not stop the others. The same table supplies the names used in messages.
 */
#include "gui/fonts/discovery.hpp"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace ondalink::ui {
namespace {

// The handles free fontconfig's objects on every return path, the early ones in find_face()
// included.
struct FcConfigDeleter {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct FcPatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using FcConfigHandle = std::unique_ptr<FcConfig, FcConfigDeleter>;
using FcPatternHandle = std::unique_ptr<FcPattern, FcPatternDeleter>;

// The name is for messages only; the search uses family, weight and slant, since several faces
// share the family "DejaVu Sans".
struct FaceQuery {
  Face face;
  std::string_view name;
  const char* family;
  int weight;
  int slant;
};

// In Face order.
constexpr FaceQuery kFaceQueries[kFaceCount] = {
    {Face::Sans, "DejaVu Sans", "DejaVu Sans", FC_WEIGHT_REGULAR, FC_SLANT_ROMAN},
    {Face::SansBold, "DejaVu Sans Bold", "DejaVu Sans", FC_WEIGHT_BOLD, FC_SLANT_ROMAN},
    {Face::SansOblique, "DejaVu Sans Oblique", "DejaVu Sans", FC_WEIGHT_REGULAR, FC_SLANT_OBLIQUE},
    {Face::Mono, "DejaVu Sans Mono", "DejaVu Sans Mono", FC_WEIGHT_REGULAR, FC_SLANT_ROMAN},
    {Face::MonoBold, "DejaVu Sans Mono Bold", "DejaVu Sans Mono", FC_WEIGHT_BOLD, FC_SLANT_ROMAN},
    {Face::Symbols, "Symbola", "Symbola", FC_WEIGHT_REGULAR, FC_SLANT_ROMAN},
};

const FcChar8* fc_text(const char* text) { return reinterpret_cast<const FcChar8*>(text); }

// Fontconfig returns a pointer into the pattern, so the text is copied to outlive it. A missing
// property gives an empty string, which find_face() treats as no file.
std::string string_property(const FcPattern* pattern, const char* property) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, property, 0, &value) != FcResultMatch) return {};
  return reinterpret_cast<const char*>(value);
}

int integer_property(const FcPattern* pattern, const char* property, int fallback) {
  int value = 0;
  return FcPatternGetInteger(pattern, property, 0, &value) == FcResultMatch ? value : fallback;
}

// A face may carry several family names ("DejaVu Sans", "DejaVu Sans Condensed").
bool has_family(const FcPattern* pattern, const char* family) {
  FcChar8* value = nullptr;
  // Asking past the last name returns something other than a match, which ends the loop.
  for (int n = 0; FcPatternGetString(pattern, FC_FAMILY, n, &value) == FcResultMatch; ++n) {
    if (FcStrCmpIgnoreCase(value, fc_text(family)) == 0) return true;
  }
  return false;
}

// Fontconfig answers a bold request with the regular face (flagged for emboldening)
// when no bold face exists, so the weight and slant are checked as well.
bool has_style(const FcPattern* pattern, int weight, int slant) {
  // Compares classes, not exact values: demibold or heavier is bold, and italic counts as sloped
  // just like oblique. The check works both ways, so a bold face is also refused for a regular
  // request.
  const bool want_bold = weight >= FC_WEIGHT_DEMIBOLD;
  const bool want_sloped = slant != FC_SLANT_ROMAN;
  const bool is_bold =
      integer_property(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR) >= FC_WEIGHT_DEMIBOLD;
  const bool is_sloped = integer_property(pattern, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
  return want_bold == is_bold && want_sloped == is_sloped;
}

std::optional<FaceFile> find_face(FcConfig* config, const FaceQuery& query,
                                  std::vector<std::string>& problems) {
  const FcPatternHandle pattern(FcPatternCreate());
  if (!pattern) return std::nullopt;
  FcPatternAddString(pattern.get(), FC_FAMILY, fc_text(query.family));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, query.weight);
  FcPatternAddInteger(pattern.get(), FC_SLANT, query.slant);
  // FcFontMatch expects both substitutions to have run: the configuration's rules first, then
  // defaults for whatever is still unset.
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());

  FcResult result = FcResultNoMatch;
  const FcPatternHandle match(FcFontMatch(config, pattern.get(), &result));
  const std::string path = match ? string_property(match.get(), FC_FILE) : std::string();
  if (path.empty()) {
    problems.push_back("font: " + std::string(query.name) + " not found");
    return std::nullopt;
  }
  // A near match is refused: if DejaVu Sans Bold is absent and the regular face is offered, the
  // family passes but the weight does not.
  if (!has_family(match.get(), query.family) ||
      !has_style(match.get(), query.weight, query.slant)) {
    problems.push_back("font: " + std::string(query.name) + " not found (fontconfig offers " +
                       string_property(match.get(), FC_FAMILY) + " " +
                       string_property(match.get(), FC_STYLE) + ")");
    return std::nullopt;
  }
  return FaceFile{path, integer_property(match.get(), FC_INDEX, 0)};
}

}  // namespace

// Indexes by the enum's value, so the table must stay in Face order. The view points to a string
// literal and never expires.
std::string_view face_name(Face face) { return kFaceQueries[static_cast<std::size_t>(face)].name; }

// Without a configuration, one message stands for all the faces and every entry stays empty.
FaceFiles discover_faces(std::vector<std::string>& problems) {
  FaceFiles faces;
  const FcConfigHandle config(FcInitLoadConfigAndFonts());
  if (!config) {
    problems.push_back("font: fontconfig could not load its configuration");
    return faces;
  }
  for (const FaceQuery& query : kFaceQueries)
    faces[query.face] = find_face(config.get(), query, problems);
  return faces;
}

}  // namespace ondalink::ui

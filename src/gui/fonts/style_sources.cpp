/*
 * Decides which loaded face each text style is baked from. A constant table lists the candidates
 * for every style in order of preference, and choose_style_sources() takes the first whose face is
 * loaded, reporting any result but the first choice. The sources point into the caller's
 * `LoadedFaces`, which must therefore stay alive and unmoved while they are in use.
 */
#include "gui/fonts/style_sources.hpp"

#include <imgui_freetype.h>

#include <span>
#include <string_view>

namespace ondalink::ui {
namespace {

// One candidate: a face, and the builder flags that imitate the weight or slant it lacks, 0 to use
// it as it is.
struct FaceChoice {
  Face face;
  unsigned synthetic_flags;
};
// Where a style takes its glyphs from, best first.
struct StyleRecipe {
  FontStyle style;
  std::string_view name;
  std::span<const FaceChoice> choices;
};

constexpr unsigned kSyntheticBold = ImGuiFreeTypeBuilderFlags_Bold;
constexpr unsigned kSyntheticSlant = ImGuiFreeTypeBuilderFlags_Oblique;

constexpr FaceChoice kRegularChoices[] = {{Face::Sans, 0}, {Face::Mono, 0}};
// The family counts before the weight: without SansBold, Sans with synthetic bold is taken even if
// MonoBold is loaded.
constexpr FaceChoice kStrongChoices[] = {{Face::SansBold, 0},
                                         {Face::Sans, kSyntheticBold},
                                         {Face::MonoBold, 0},
                                         {Face::Mono, kSyntheticBold}};
constexpr FaceChoice kItalicChoices[] = {
    {Face::SansOblique, 0}, {Face::Sans, kSyntheticSlant}, {Face::Mono, kSyntheticSlant}};
constexpr FaceChoice kMonoChoices[] = {{Face::Mono, 0}, {Face::Sans, 0}};
constexpr FaceChoice kMonoStrongChoices[] = {{Face::MonoBold, 0},
                                             {Face::Mono, kSyntheticBold},
                                             {Face::SansBold, 0},
                                             {Face::Sans, kSyntheticBold}};

constexpr StyleRecipe kStyleRecipes[] = {
    {FontStyle::Regular, "regular", kRegularChoices},
    {FontStyle::Strong, "bold", kStrongChoices},
    {FontStyle::Italic, "italic", kItalicChoices},
    {FontStyle::Mono, "monospaced", kMonoChoices},
    {FontStyle::MonoStrong, "bold monospaced", kMonoStrongChoices},
};
// A style added without a recipe would keep its default source, the built-in font, and nothing
// would report it.
static_assert(std::size(kStyleRecipes) == kFontStyleCount);

std::string describe_stand_in(const StyleRecipe& recipe, const StyleSource& source) {
  std::string line = "font: " + std::string(recipe.name) + " text uses ";
  if (!source.face) return line + "ImGui's built-in font";
  line += face_name(source.face->face);
  if (source.synthetic_flags & kSyntheticBold) line += " with synthetic bold";
  if (source.synthetic_flags & kSyntheticSlant) line += " with synthetic slant";
  return line;
}

}  // namespace

StyleSources choose_style_sources(LoadedFaces& faces, std::vector<std::string>& problems) {
  StyleSources sources;
  for (const StyleRecipe& recipe : kStyleRecipes) {
    // Starts with a null face and stays so when none of the choices is loaded.
    StyleSource& source = sources[static_cast<std::size_t>(recipe.style)];
    for (const FaceChoice& choice : recipe.choices) {
      if (std::optional<LoadedFace>& face = faces[static_cast<std::size_t>(choice.face)]) {
        source = {&*face, choice.synthetic_flags};
        break;
      }
    }
    // A null face fails the first test, so falling back to the built-in font is reported too.
    const FaceChoice& best = recipe.choices.front();
    const bool got_best = source.face && source.face->face == best.face &&
                          source.synthetic_flags == best.synthetic_flags;
    if (!got_best) problems.push_back(describe_stand_in(recipe, source));
  }
  return sources;
}

}  // namespace ondalink::ui

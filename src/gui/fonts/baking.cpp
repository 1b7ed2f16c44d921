#include "gui/fonts/baking.hpp"

#include <imgui.h>
#include <imgui_freetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

#include "gui/fonts/astral_glyphs.hpp"
#include "gui/fonts/glyph_ranges.hpp"
#include "gui/fonts/loaded_faces.hpp"
#include "gui/fonts/replacement_glyph.hpp"
#include "gui/fonts/style_sources.hpp"

namespace ondalink::ui {
namespace {

// ImGui's AddFont() copies every face it does not own: each baked font would get
// its own copy of each file, Symbola's 3 MB included, and startup time spent faulting
// them in. Instead every font config points at the one buffer in its LoadedFace,
// marked as owned so AddFont() leaves it alone, and this guard takes the pointers
// back before the atlas could free them (ClearInputData, Clear, its destructor).
// The buffers must outlive the guard.
class LentFaceData {
 public:
  explicit LentFaceData(ImFontAtlas& atlas) : atlas_(atlas) {}
  LentFaceData(const LentFaceData&) = delete;
  LentFaceData& operator=(const LentFaceData&) = delete;

  ~LentFaceData() {
    for (ImFontConfig& config : atlas_.ConfigData) {
      if (std::find(lent_.begin(), lent_.end(), config.FontData) == lent_.end()) continue;
      config.FontData = nullptr;
      config.FontDataSize = 0;
      config.FontDataOwnedByAtlas = false;
    }
  }

  void lend(LoadedFace& face, ImFontConfig& config) {
    config.FontData = face.bytes.data();
    config.FontDataSize = static_cast<int>(face.bytes.size());
    config.FontDataOwnedByAtlas = true;
    config.FontNo = face.index;
    if (std::find(lent_.begin(), lent_.end(), config.FontData) == lent_.end())
      lent_.push_back(config.FontData);
  }

 private:
  ImFontAtlas& atlas_;
  std::vector<void*> lent_;
};

struct BakedFont {
  float size;
  FontStyle style;
  ImFont* font;
};

struct BakeResult {
  std::vector<BakedFont> fonts;
  bool built = false;
};

constexpr bool is_body(const FontVariant& variant) {
  return variant.size == kBodyFontSize && variant.style == FontStyle::Regular;
}
static_assert(std::count_if(std::begin(kBakedFonts), std::end(kBakedFonts), is_body) == 1,
              "the body font must be baked once");

// The body font goes first: ImGui draws with the atlas's first font by default.
std::vector<FontVariant> bake_order() {
  std::vector<FontVariant> order{{kBodyFontSize, FontStyle::Regular}};
  for (const FontVariant& variant : kBakedFonts) {
    if (!is_body(variant)) order.push_back(variant);
  }
  return order;
}

// The monospaced faces show the mini-wiki, ordinary French text: they need its
// punctuation (’ « » – …), œ and € as much as the body does.
const ImWchar* glyph_ranges_for(float size) {
  return size > kBodyFontSize ? compact_glyph_ranges() : text_glyph_ranges();
}

std::string font_name(const LoadedFace* face, unsigned synthetic_flags, float size) {
  std::string name = face ? std::string(face_name(face->face)) : "ImGui built-in";
  if (synthetic_flags & ImGuiFreeTypeBuilderFlags_Bold) name += " +bold";
  if (synthetic_flags & ImGuiFreeTypeBuilderFlags_Oblique) name += " +slant";
  char points[16];
  std::snprintf(points, sizeof points, " %gpt", static_cast<double>(size));
  return name + points;
}

// `face` null: ImGui's built-in font.
ImFont* add_font(ImFontAtlas& atlas, LentFaceData& lent, LoadedFace* face, ImFontConfig config,
                 const std::string& name) {
  std::snprintf(config.Name, sizeof config.Name, "%s", name.c_str());
  if (!face) {
    config.PixelSnapH = true;
    return atlas.AddFontDefault(&config);
  }
  lent.lend(*face, config);
  return atlas.AddFont(&config);
}

BakeResult bake(ImFontAtlas& atlas, float pixel_scale, const StyleSources& sources,
                LoadedFace* symbols, AstralGlyphs* astral) {
  atlas.Clear();
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  // The OpenGL 3 back end takes any height; rounding up to a power of two nearly
  // doubles the texture at some scales.
  atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;

  BakeResult result;
  {
    LentFaceData lent(atlas);
    for (const auto& [size, style] : bake_order()) {
      const StyleSource& source = sources[static_cast<std::size_t>(style)];
      ImFontConfig config;
      config.SizePixels = size * pixel_scale;
      config.GlyphRanges = glyph_ranges_for(size);
      config.FontBuilderFlags = source.synthetic_flags;
      ImFont* font = add_font(atlas, lent, source.face, config,
                              font_name(source.face, source.synthetic_flags, size));
      if (symbols) {
        ImFontConfig merge = config;
        merge.MergeMode = true;
        merge.FontBuilderFlags = 0;
        add_font(atlas, lent, symbols, merge, font_name(symbols, 0, size));
      }
      if (astral) astral->reserve(atlas, font, config.SizePixels);
      font->Scale = 1.0f / pixel_scale;
      result.fonts.push_back({size, style, font});
    }
    result.built = atlas.Build();
  }
  if (!result.built) return result;
  if (astral) astral->paint(atlas);
  for (ImFont* font : atlas.Fonts) move_replacement_glyph(*font);
  // The baked glyphs need neither the configs nor the custom rectangles any more.
  atlas.ClearInputData();
  return result;
}

}  // namespace

FontLibrary bake_font_library(ImFontAtlas& atlas, float pixel_scale, const FaceFiles& faces,
                              std::vector<std::string> problems) {
  if (!(pixel_scale > 0.0f && std::isfinite(pixel_scale))) {
    problems.push_back("font: pixel scale " + std::to_string(pixel_scale) +
                       " is unusable; using 1");
    pixel_scale = 1.0f;
  }
  LoadedFaces loaded = load_faces(faces, problems);
  const StyleSources sources = choose_style_sources(loaded, problems);
  std::optional<LoadedFace>& symbols = loaded[static_cast<std::size_t>(Face::Symbols)];
  std::optional<AstralGlyphs> astral;
  if (symbols) astral = AstralGlyphs::open(*faces[Face::Symbols], problems);

  BakeResult baked =
      bake(atlas, pixel_scale, sources, symbols ? &*symbols : nullptr, astral ? &*astral : nullptr);
  if (!baked.built) {
    problems.push_back("font: ImGui could not build the font atlas; using its built-in font");
    baked = bake(atlas, pixel_scale, StyleSources{}, nullptr, nullptr);
  }

  FontLibrary library;
  for (const BakedFont& entry : baked.fonts) {
    library.entries_.push_back({entry.size, entry.style, entry.font});
    if (is_body({entry.size, entry.style})) library.fallback_ = entry.font;
  }
  library.problems_ = std::move(problems);
  return library;
}

}  // namespace ondalink::ui

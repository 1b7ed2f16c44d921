#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/memory_store.hpp"

namespace ondalink {

// The frequency typed in the memory form, in MHz with "." or "," as the decimal
// point, as whole hertz; nothing unless it is a finite number within the radio's
// tuning range (30 kHz to 74.8 MHz).
std::optional<std::uint64_t> memory_form_hz(std::string_view mhz_text);

// The text "Capturer" and "✏" put in the form: MHz with six decimals (14.074000).
std::string memory_form_mhz(std::uint64_t hz);

// A memory row's frequency: MHz with three decimals, at least seven characters (007.100).
std::string memory_row_mhz(std::uint64_t hz);

// The categories of the memories, once each, in byte order.
std::vector<std::string> memory_categories(const std::vector<MemoryEntry>& memories);
// How far apart two frequencies are, in hertz.
std::uint64_t frequency_distance(std::uint64_t a, std::uint64_t b);
// A memory counts as tuned within this distance of the tuned frequency.
inline constexpr std::uint64_t kTunedMemoryHz = 1000;

// Text with the white space of both ends taken off is not empty.
bool has_text(std::string_view text);

// Why the form cannot be saved, field by field: shown under each field while the
// save button is greyed. Empty where the field is fine.
struct MemoryFormProblems {
  std::string_view category;
  std::string_view name;
  std::string_view frequency;
  bool none() const { return category.empty() && name.empty() && frequency.empty(); }
};
inline constexpr std::string_view kCategoryRequiredText = "Catégorie requise";
inline constexpr std::string_view kNameRequiredText = "Nom requis";
inline constexpr std::string_view kFrequencyRangeText = "Fréquence : nombre en MHz entre 0,030 et 74,800 (ex. 7.100)";
// A memory being edited that was deleted meanwhile: the form keeps what was typed.
inline constexpr std::string_view kEditedMemoryGoneText =
    "Erreur : la mémoire modifiée a été supprimée entre-temps. Le formulaire est gardé : "
    "« ➕ Ajouter à la Base » l'enregistre comme nouvelle mémoire.";

// How long a deleted memory can be brought back.
inline constexpr std::chrono::seconds kDeleteUndoFor{10};

// What the two list buttons ask of every category header, for one frame.
enum class ExpandCommand : std::uint8_t { None, ExpandAll, CollapseAll };

}  // namespace ondalink

/*
 * Holds the fixed starter list of memories as one table built on first use and then shared by
 * reference. The rows come in four blocks, one for each category, and give the frequency in hertz,
 * so 2'182'000 is 2.182 MHz. The last two numbers of a row are filter and preamp; only the
 * emergency block has its preamp at 1.
 */
#include "database/memory_store.hpp"

namespace ondalink::db {

namespace {

// The category texts are also the memory form's presets: keep the bytes as they are
// (the aeroplane carries the emoji variation selector U+FE0F).
constexpr std::string_view kEmergency = "🔴 URGENCE & SÉCURITÉ HF";
constexpr std::string_view kTimeSignals = "⏰ SIGNAUX HORAIRES";
constexpr std::string_view kAviation = "✈️ AVIATION & VOLMET";
constexpr std::string_view kBroadcast = "📻 RADIODIFFUSION (SWL)";

}  // namespace

// The fields are string views into literals, which last as long as the program, so callers may
// keep them without copying. The local static is initialised once, even if several threads make
// the first call together.
const std::vector<MemoryFields>& seed_memories() {
  static const std::vector<MemoryFields> seeds = {
      {kEmergency, "Détresse Marine (Fréq d'appel mondiale)", 2'182'000, Mode::Usb, false, 1, 1},
      {kEmergency, "ASN / GMDSS d'urgence mondiale", 8'414'500, Mode::Usb, false, 1, 1},
      {kEmergency, "Secours Inter-Marine National", 4'125'000, Mode::Usb, false, 1, 1},
      {kTimeSignals, "WWV Colorado USA (Standard)", 10'000'000, Mode::Am, false, 1, 0},
      {kTimeSignals, "WWV Colorado USA (Alternatif)", 5'000'000, Mode::Am, false, 1, 0},
      {kTimeSignals, "WWV Colorado USA (DX)", 15'000'000, Mode::Am, false, 1, 0},
      {kTimeSignals, "CHU Canada (Heure Française HF)", 7'850'000, Mode::Am, false, 1, 0},
      {kTimeSignals, "CHU Canada (Standard)", 3'330'000, Mode::Am, false, 1, 0},
      {kTimeSignals, "RWM Moscou Russie", 4'996'000, Mode::Am, false, 1, 0},
      {kTimeSignals, "RWM Moscou Russie (DX)", 14'996'000, Mode::Am, false, 1, 0},
      {kAviation, "Shannon Volmet Irlande (Météo Atlantique)", 5'505'000, Mode::Usb, false, 1, 0},
      {kAviation, "Shannon Volmet (DX)", 8'957'000, Mode::Usb, false, 1, 0},
      {kAviation, "RAF Militaire Volmet Royaume-Uni", 5'450'000, Mode::Usb, false, 1, 0},
      {kAviation, "Gander Volmet Canada", 6'604'000, Mode::Usb, false, 1, 0},
      {kAviation, "Aviation Civile Vol transatlantique", 3'476'000, Mode::Usb, false, 1, 0},
      {kBroadcast, "Channel 292 Allemagne (Musique/DX)", 6'070'000, Mode::Am, false, 1, 0},
      {kBroadcast, "Radio Caroline UK (Bateau Pirate)", 3'985'000, Mode::Am, false, 1, 0},
      {kBroadcast, "Radio Taiwan International (FR)", 11'995'000, Mode::Am, false, 1, 0},
      {kBroadcast, "Radio Chine Internationale (Europe)", 13'645'000, Mode::Am, false, 1, 0},
      {kBroadcast, "RFI Afrique (Ondes courtes)", 15'300'000, Mode::Am, false, 1, 0},
      {kBroadcast, "Radio Slovaquie Internationale", 6'005'000, Mode::Am, false, 1, 0},
      {kBroadcast, "The Mighty KBC (Musique rétro/Ondes courtes)", 5'960'000, Mode::Am, false, 1, 0},
      {kBroadcast, "Voice of America (Grandes ondes/SW)", 9'900'000, Mode::Am, false, 1, 0},
  };
  // This is the writing order, not the one load_memories gives: sorting by category bytes puts the
  // time signals first and the emergency block, whose emoji has the highest code point, last.
  return seeds;
}

}  // namespace ondalink::db

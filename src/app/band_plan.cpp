/*
 * Supplies the fixed table behind the band buttons, giving each its range, the frequency and mode
 * to tune, its colour and its row.
 */
#include "app/band_plan.hpp"

#include <array>

namespace ondalink {

std::span<const Band> band_plan() {
  // Static storage keeps the returned span valid for the whole run. Entries stay grouped by
  // ascending row. Ranges may touch: Band::contains includes both ends, so 3'500'000 lies in both
  // "80m" and "88m". The size must follow the list: too small does not compile, too large adds
  // blank entries with row 0.
  static constexpr std::array<Band, 15> kBands = {{
      {"160m", 1'800'000, 2'000'000, 1'840'000, Mode::Lsb, BandColour::Vfo, 1},
      {"80m", 3'500'000, 3'800'000, 3'650'000, Mode::Lsb, BandColour::Vfo, 1},
      {"40m", 7'000'000, 7'200'000, 7'100'000, Mode::Lsb, BandColour::Vfo, 1},
      {"30m", 10'100'000, 10'150'000, 10'100'000, Mode::Cw, BandColour::Vfo, 1},
      {"20m", 14'000'000, 14'350'000, 14'200'000, Mode::Usb, BandColour::Vfo, 1},
      {"17m", 18'068'000, 18'168'000, 18'100'000, Mode::Usb, BandColour::Vfo, 2},
      {"15m", 21'000'000, 21'450'000, 21'200'000, Mode::Usb, BandColour::Vfo, 2},
      {"12m", 24'890'000, 24'990'000, 24'900'000, Mode::Usb, BandColour::Vfo, 2},
      {"10m", 28'000'000, 29'700'000, 28'500'000, Mode::Usb, BandColour::Vfo, 2},
      {"6m", 50'000'000, 52'000'000, 50'100'000, Mode::Usb, BandColour::Vfo, 2},
      {"CB C19", 26'960'000, 27'410'000, 27'185'000, Mode::Am, BandColour::Cb, 3},
      {"SSTV", 27'650'000, 27'750'000, 27'700'000, Mode::Usb, BandColour::Cb, 3},
      {"11m DX", 27'552'000, 27'558'000, 27'555'000, Mode::Usb, BandColour::Dx, 3},
      {"45m", 6'500'000, 6'700'000, 6'660'000, Mode::Lsb, BandColour::Dx, 4},
      {"88m", 3'200'000, 3'500'000, 3'420'000, Mode::Lsb, BandColour::Dx, 4},
  }};
  return kBands;
}

}  // namespace ondalink

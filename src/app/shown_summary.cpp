/*
 * Builds the two strings that are compared to decide on a new frame. Anything the window newly
 * shows has to be added here, or its change goes unnoticed.
 */
#include "app/shown_summary.hpp"

#include "app/app.hpp"
#include "app/meter_scales.hpp"
#include "app/settings.hpp"

namespace ondalink {

namespace {

void add_meter(std::string& out, MeterKindShown kind, std::uint8_t reading) {
  out += meter_text(kind, reading);
  out += '/';
  out += std::to_string(lit_segments(reading, meter_scale(kind).full_scale));
  out += ';';
}

}  // namespace

ShownSummary shown_summary(const App& app, const UtcTime& utc) {
  const RadioState& r = app.radio();
  ShownSummary summary;
  std::string& out = summary.rest;
  out.reserve(512);
  for (const auto& [key, value] : settings_rows(r)) {
    out += value;
    // The separator keeps neighbouring values apart: "1" and "23" would otherwise read the same as
    // "12" and "3".
    out += ';';
  }
  out += r.connected ? 'C' : 'c';
  out += r.silent ? 'S' : 's';
  out += r.heard ? 'H' : 'h';
  out += r.ptt_active ? 'T' : 't';
  out += app.transmit().unconfirmed ? 'U' : 'u';
  out += app.transmit().microphone ? 'M' : 'm';
  // Only the meters of the present direction count, so a transmit reading that changes during
  // reception leaves the summary equal.
  if (r.ptt_active) {
    add_meter(summary.meters, MeterKindShown::Power, r.po_meter);
    add_meter(summary.meters, MeterKindShown::Swr, r.swr_meter);
    add_meter(summary.meters, MeterKindShown::Alc, r.alc_meter);
    add_meter(summary.meters, MeterKindShown::Compression, r.comp_meter);
  } else {
    add_meter(summary.meters, MeterKindShown::SMeter, r.s_meter);
  }
  out += app.status_text();
  // The UTC heading and the on-air marks follow the minute.
  out += ';' + std::to_string(utc.hour) + ':' + std::to_string(utc.minute);
  out += app.schedule_download_running() ? 'D' : 'd';
  // While the scope is closed, its spectrum stays out of the summary and asks for no frame.
  if (app.window_open(ToolWindow::Scope)) {
    out += ";W" + std::to_string(app.scope().spectrum().total());
    out += app.scope_live() ? 'L' : 'l';
  }
  return summary;
}

}  // namespace ondalink

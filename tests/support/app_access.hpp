#pragma once

#include "app/app.hpp"

namespace ondalink {

// What tests and benchmarks set up directly, where an operator would have taken
// many steps (a radio that reports a state, memories already loaded).
struct AppTestAccess {
  static RadioState& radio(App& app) { return app.radio_; }
  static std::vector<MemoryEntry>& memories(App& app) { return app.memories_; }
  static std::vector<EibiEntry>& probable_stations(App& app) { return app.probable_stations_; }
  static std::string& wiki_text(App& app) { return app.wiki_text_; }
  // Status texts as a schedule download sends them.
  static void take_status_texts(App& app, Receiver<std::string> texts) { app.status_rx_ = std::move(texts); }
};

namespace test_support {
inline RadioState& radio_of(App& app) { return AppTestAccess::radio(app); }
inline std::vector<MemoryEntry>& memories_of(App& app) { return AppTestAccess::memories(app); }
inline std::vector<EibiEntry>& probable_stations_of(App& app) { return AppTestAccess::probable_stations(app); }
}  // namespace test_support

}  // namespace ondalink

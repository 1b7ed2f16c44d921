#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ondalink {

// The windows the operator opens over the main one.
enum class ToolWindow : std::uint8_t { Wiki, Com, Memory, Csv, Gains, Scope };
inline constexpr std::size_t kToolWindowCount = 6;

// Which tool windows are open.
class ToolWindows {
 public:
  bool is_open(ToolWindow window) const { return open_[index(window)]; }
  void set_open(ToolWindow window, bool open) { open_[index(window)] = open; }

 private:
  static constexpr std::size_t index(ToolWindow window) { return static_cast<std::size_t>(window); }
  std::array<bool, kToolWindowCount> open_{};
};

}  // namespace ondalink

#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "app/client_request.hpp"
#include "app/radio_state.hpp"
#include "net/rigctl/rig_backend.hpp"

namespace ondalink {

// The radio as the network's clients see it. The application publishes its live
// state here from the interface thread; clients read it from the server's thread
// without a radio round trip, and their changes wait here for the application to
// carry them out. A change shows at once in what clients read: until the
// application has taken it, what it publishes is older and is set aside.
class SharedRadio final : public rigctl::RigBackend {
 public:
  // `wake_interface`: asks the interface thread to take the requests now; called
  // from the server's thread.
  explicit SharedRadio(std::function<void()> wake_interface);

  // --- server thread ---
  rigctl::RigSnapshot snapshot() const override;
  bool set_frequency(std::uint64_t hz) override;
  bool set_mode(Mode mode, bool data, std::optional<std::uint8_t> filter) override;
  bool set_split(bool on) override;
  bool set_ptt(bool on) override;
  bool send_morse(std::string_view keyer_text) override;
  bool set_level(rigctl::Level level, std::uint8_t raw) override;
  bool set_preamp(std::uint8_t preamp) override;
  bool set_attenuator(bool on) override;
  bool set_agc(std::uint8_t agc) override;
  bool set_tuner(bool on) override;
  bool set_switch(Switch which, bool on) override;
  bool set_other_frequency(std::uint64_t hz) override;
  bool set_other_mode(Mode mode, bool data, std::uint8_t filter) override;
  // Counted; wakes the interface while it has the meters read slowly.
  void note_meter_read() override;

  // --- interface thread ---
  std::vector<ClientRequest> take_requests();
  // Where a client's unkey goes at once, from the server's thread, without waiting
  // for the interface to take it (which a long operation in the window can hold
  // up): the radio link's command queue while connected, nothing otherwise. The
  // unkey is still handed to the interface too, for what the window shows.
  void set_unkey_path(std::function<void()> unkey_now);
  // Runs `key` for a client's key (or text to send) taken from the requests, asked
  // when `unkeys_before` client unkeys had gone out, unless one has gone out since;
  // true when it ran. No unkey can overtake it while it runs.
  bool key_unless_unkeyed(std::uint64_t unkeys_before, const std::function<void()>& key);
  // How many meters the clients have read so far.
  std::uint64_t meter_reads() const { return meter_reads_.load(std::memory_order_relaxed); }
  // Whether a client's meter read wakes the interface, which then has the link read them at full pace.
  void wake_on_meter_read(bool wake) { wake_on_meter_read_.store(wake, std::memory_order_relaxed); }
  // Ignored while requests wait to be taken: the state clients read is newer.
  void publish(const rigctl::RigSnapshot& state);

 private:
  // Refused while the radio is not connected; otherwise queued, shown in the
  // snapshot by `show`, and the interface woken.
  bool request(ClientRequest change, const std::function<void(rigctl::RigSnapshot&)>& show);

  std::function<void()> wake_interface_;
  mutable std::mutex mutex_;
  std::function<void()> unkey_now_;
  std::uint64_t unkeys_ = 0;
  rigctl::RigSnapshot state_;
  std::vector<ClientRequest> requests_;
  std::atomic<std::uint64_t> meter_reads_{0};
  std::atomic<bool> wake_on_meter_read_{false};
};

// What clients may read of the radio state.
rigctl::RigSnapshot rig_snapshot(const RadioState& radio);

}  // namespace ondalink

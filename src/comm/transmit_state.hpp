#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

namespace ondalink {

// Who asked for the transmitter to be keyed.
enum class KeySource : std::uint8_t { Space, Button, Client };

// What the window and the network clients are shown of the transmitter.
struct TransmitView {
  // A key of ours (Space, the button or TX LOCK, a client) is in effect.
  bool keyed = false;
  std::optional<KeySource> keyed_by;
  // As best known: our latest key or unkey until a reading the radio gave after
  // its frame says otherwise; on while an unkey is unconfirmed.
  bool transmitting = false;
  // An unkey the radio has not confirmed: the transmitter may still be on.
  bool unconfirmed = false;
  // The radio transmits and no key of ours explains it: its own microphone PTT.
  bool microphone = false;
  bool operator==(const TransmitView&) const = default;
};

// The one record of the transmit state, shared by the window, the sharing
// server's thread and the link worker. Keys and unkeys are recorded here at the
// moment they are asked for, so that a toggle or a client's read that follows at
// once sees them; the link worker writes a key frame only while a key is
// recorded here, and only readings the radio gave after our latest key or unkey
// frame change what is believed.
class TransmitState {
 public:
  // --- any thread ---
  void key(KeySource source);
  // Releases every key, whoever made it.
  void unkey();
  bool keyed() const;
  // Counts the keys, unkeys and cuts recorded so far: a key still holds while it is the latest.
  std::uint64_t request() const;
  TransmitView view() const;
  // The longest transmission the link allows; 0 for no limit.
  void set_timeout_s(std::uint32_t seconds);
  std::uint32_t timeout_s() const;

  // --- the link worker ---
  // Before a key frame is written: the request it carries out, or nothing when
  // no key is in effect any more (an unkey came meanwhile).
  std::optional<std::uint64_t> key_frame_request() const;
  // The request an unkey frame carries out; nothing while a key is recorded, which
  // the unkey cannot be carrying out (it was asked before that key).
  std::optional<std::uint64_t> unkey_frame_request() const;
  // A reading asked after the frame that carried out `request`: believed unless
  // a newer request has come since.
  void take_reading(bool transmitting, std::uint64_t request);
  // What only the link can tell; true when it changed what is shown.
  bool publish_link_view(bool unconfirmed, bool microphone);

 private:
  mutable std::mutex mutex_;
  std::uint64_t request_ = 0;  // counts keys, unkeys and cuts
  std::optional<KeySource> keyed_by_;
  bool requested_on_ = false;
  std::optional<bool> reading_;  // for the current request
  bool unconfirmed_ = false;
  bool microphone_ = false;
  std::uint32_t timeout_s_ = 180;
};

}  // namespace ondalink

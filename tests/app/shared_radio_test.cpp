// Clients' keys and unkeys cross from the server's thread to the interface's:
// an unkey never waits for the interface, and a key never goes out after one.
#include <gtest/gtest.h>

#include <variant>

#include "app/shared_radio.hpp"

namespace ondalink {
namespace {

class SharedRadioPtt : public ::testing::Test {
 protected:
  void SetUp() override {
    rigctl::RigSnapshot connected;
    connected.connected = true;
    shared.publish(connected);
    shared.set_unkey_path([this] { ++unkeys_sent; });
  }

  client::SetPtt take_key() {
    const std::vector<ClientRequest> taken = shared.take_requests();
    EXPECT_EQ(taken.size(), 1u);
    const auto* key = taken.empty() ? nullptr : std::get_if<client::SetPtt>(&taken.front());
    EXPECT_TRUE(key && key->on);
    return key ? *key : client::SetPtt{true};
  }

  SharedRadio shared{{}};
  int unkeys_sent = 0;
};

TEST_F(SharedRadioPtt, AnUnkeyGoesOutAtOnceAndCancelsAKeyNotYetTaken) {
  ASSERT_TRUE(shared.set_ptt(true));
  EXPECT_EQ(unkeys_sent, 0);
  ASSERT_TRUE(shared.set_ptt(false));
  EXPECT_EQ(unkeys_sent, 1);
  const std::vector<ClientRequest> taken = shared.take_requests();
  ASSERT_EQ(taken.size(), 1u) << "the key is gone, the unkey stays for the window";
  const auto& unkey = std::get<client::SetPtt>(taken.front());
  EXPECT_FALSE(unkey.on);
  EXPECT_TRUE(unkey.sent) << "the window must not send it a second time";
  EXPECT_FALSE(shared.snapshot().transmitting);
}

TEST_F(SharedRadioPtt, AKeyTakenBeforeAnUnkeyIsNotCarriedOutAfterIt) {
  ASSERT_TRUE(shared.set_ptt(true));
  const client::SetPtt key = take_key();
  ASSERT_TRUE(shared.set_ptt(false));  // between taking the key and carrying it out
  bool keyed = false;
  EXPECT_FALSE(shared.key_unless_unkeyed(key.unkeys_before, [&] { keyed = true; }));
  EXPECT_FALSE(keyed);
}

TEST_F(SharedRadioPtt, AKeyWithNoUnkeySinceIsCarriedOut) {
  ASSERT_TRUE(shared.set_ptt(true));
  ASSERT_TRUE(shared.set_ptt(false));
  shared.take_requests();
  ASSERT_TRUE(shared.set_ptt(true));  // a new key after the unkey
  const client::SetPtt key = take_key();
  bool keyed = false;
  EXPECT_TRUE(shared.key_unless_unkeyed(key.unkeys_before, [&] { keyed = true; }));
  EXPECT_TRUE(keyed);
}

TEST_F(SharedRadioPtt, DisconnectedAnUnkeyIsRefusedAndNothingIsSent) {
  shared.set_unkey_path({});
  rigctl::RigSnapshot disconnected;
  shared.publish(disconnected);
  EXPECT_FALSE(shared.set_ptt(false));
  EXPECT_EQ(unkeys_sent, 0);
  EXPECT_TRUE(shared.take_requests().empty());
}

// "t" right after "T": what the client set, not the reading from before it, until the
// window has taken the change and a reading after it says otherwise.
TEST_F(SharedRadioPtt, AClientReadsWhatItSetUntilAFresherReading) {
  rigctl::RigSnapshot before_the_key;
  before_the_key.connected = true;
  ASSERT_TRUE(shared.set_ptt(true));
  shared.publish(before_the_key);  // the window's picture from before it took the key
  EXPECT_TRUE(shared.snapshot().transmitting);
  take_key();
  rigctl::RigSnapshot keyed = before_the_key;
  keyed.transmitting = true;
  shared.publish(keyed);
  EXPECT_TRUE(shared.snapshot().transmitting);
  shared.publish(before_the_key);  // the radio's own word: it receives again
  EXPECT_FALSE(shared.snapshot().transmitting);

  ASSERT_TRUE(shared.set_ptt(false));
  shared.publish(keyed);
  EXPECT_FALSE(shared.snapshot().transmitting) << "an unkey shows at once, whatever was published";
}

TEST(SharedRadioMeters, AClientsMeterReadIsCountedAndWakesTheInterfaceOnlyWhenAsked) {
  int wakes = 0;
  SharedRadio shared([&] { ++wakes; });
  shared.note_meter_read();
  EXPECT_EQ(shared.meter_reads(), 1u);
  EXPECT_EQ(wakes, 0) << "at full pace there is nothing to hurry";
  shared.wake_on_meter_read(true);
  shared.note_meter_read();
  EXPECT_EQ(shared.meter_reads(), 2u);
  EXPECT_EQ(wakes, 1);
}

}  // namespace
}  // namespace ondalink

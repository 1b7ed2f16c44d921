// Hamlib's own NET rigctl client (rigctl -m 2) opens a session and drives the radio through it.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fake_rig_backend.hpp"
#include "net/rigctl/rigctl_session.hpp"
#include "net/server/line_server.hpp"
#include "support/rigctl_runner.hpp"
#include "support/scratch_test.hpp"

namespace ondalink::rigctl {
namespace {

using test_support::ProcessEnd;
using test_support::ScratchDirectory;

// The session as the line server serves it.
class ServedSession final : public net::LineSession {
 public:
  explicit ServedSession(RigBackend& backend) : session_(backend) {}
  std::string answer(std::string_view line) override { return session_.answer(line); }
  bool wants_close() const override { return session_.wants_close(); }
  void end() override { session_.end(); }

 private:
  RigctlSession session_;
};

class HamlibClient : public test_support::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    if (HasFatalFailure()) return;
    runner_ = test_support::RigctlRunner::find(scratch_->path());
    if (!runner_) GTEST_SKIP() << test_support::RigctlRunner::kMissing;
    ASSERT_TRUE(server_.status().listening) << server_.status().error;
  }

  using Run = test_support::RigctlRunner::Run;

  // One rigctl process: it opens the rig (\chk_vfo, \dump_state, ...), runs the commands, quits.
  Run rigctl(const std::vector<std::string>& commands, const std::vector<std::string>& options = {}) {
    std::vector<std::string> arguments = {"-m", "2", "-r", "127.0.0.1:" + std::to_string(server_.status().port)};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), commands.begin(), commands.end());
    Run run = runner_->run(arguments);
    EXPECT_EQ(run.end, ProcessEnd::exited(0));
    return run;
  }

  FakeRigBackend backend_;
  net::LineServer server_{"127.0.0.1:0", [this] { return std::make_unique<ServedSession>(backend_); }};
  std::optional<test_support::RigctlRunner> runner_;
};

TEST_F(HamlibClient, OpensAndReadsTheRadio) {
  RigSnapshot rig = backend_.snapshot();
  rig.mode = Mode::Usb;
  rig.data = true;
  rig.filter = 3;
  rig.levels[index_of(Level::RfPower)] = 51;
  rig.s_meter = 120;
  backend_.set_snapshot(rig);

  const Run run = rigctl({"f", "m", "v", "t", "s", "l", "RFPOWER", "l", "STRENGTH", "u", "TUNER"});
  EXPECT_EQ(run.out, "14074000\nPKTUSB\n1800\nVFOA\n0\n0\nVFOA\n0.200000\n0\n0\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(backend_.sets(), std::vector<std::string>{}) << "opening changes nothing on the radio";
}

// What the client learnt from \dump_state, as its own capability dump ("1") prints it.
TEST_F(HamlibClient, LearnsTheRadioFromTheDump) {
  const Run run = rigctl({"1"});
  for (const char* expected : {
           "Has targetable VFO: N\n",
           "Preamp: 10dB 20dB\n",
           "Attenuator: 20dB\n",
           "AGC levels: 2=FAST 5=MEDIUM 3=SLOW",
           "Get functions: NB ANF NR TUNER \n",
           "Set functions: NB ANF NR TUNER \n",
           "Get level: PREAMP(0..0/0) ATT(0..0/0) AF(0..0/0) RF(0..0/0) SQL(0..0/0) NR(0..0/0) RFPOWER(0..0/0) "
           "MICGAIN(0..0/0) KEYSPD(0..0/0) COMP(0..0/0) AGC(0..0/0) RAWSTR(0..0/0) SWR(0..0/0) ALC(0..0/0) STRENGTH(0..0/0) "
           "RFPOWER_METER(0..0/0) COMP_METER(0..0/0) VD_METER(0..0/0) ID_METER(0..0/0) MONITOR_GAIN(0..0/0) "
           "NB(0..0/0) RFPOWER_METER_WATTS(0..0/0) \n",
           "Set level: PREAMP(0..0/0) ATT(0..0/0) AF(0..0/0) RF(0..0/0) SQL(0..0/0) NR(0..0/0) RFPOWER(0..0/0) "
           "MICGAIN(0..0/0) KEYSPD(0..0/0) COMP(0..0/0) AGC(0..0/0) MONITOR_GAIN(0..0/0) NB(0..0/0) \n",
           "Mode list: AM CW USB LSB FM PKTLSB PKTUSB FM-D AM-D \n",
           "VFO list: VFOA VFOB \n",
           "\tUSB\tNormal: 2.4000 kHz,\tNarrow: 1.8000 kHz,\tWide: 3.0000 kHz\n",
           "\tCW\tNormal: 500.0 Hz,\tNarrow: 250.0 Hz,\tWide: 1.2000 kHz\n",
           "\tAM-D\tNormal: 6.0000 kHz,\tNarrow: 3.0000 kHz,\tWide: 9.0000 kHz\n",
       }) {
    EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\nin:\n" << run.out;
  }
}

TEST_F(HamlibClient, SetsTheRadio) {
  const Run run = rigctl({"F", "7100000", "M", "PKTUSB", "2400", "M", "PKTFM", "0", "T", "1", "T", "0", "L",
                          "RFPOWER", "0.5", "L", "AGC", "3", "S", "1", "VFOB", "U", "TUNER", "1", "V", "VFOB", "F", "7050000"});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  // V addresses VFO B for this client's next commands; the radio stays on VFO A.
  EXPECT_EQ(backend_.sets(), (std::vector<std::string>{"frequency 7100000", "mode USB data FIL2", "mode FM data FIL2", "ptt 1",
                                                        "ptt 0", "level 6 128", "agc 3", "split 1", "tuner 1",
                                                        "other frequency 7050000"}));
}

TEST_F(HamlibClient, ReadsAndSetsTheNoiseFunctions) {
  RigSnapshot rig = backend_.snapshot();
  rig.switches[index_of(Switch::NoiseBlanker)] = true;
  rig.levels[index_of(Level::NoiseReductionLevel)] = 64;
  backend_.set_snapshot(rig);
  const Run run = rigctl({"u", "NB", "u", "ANF", "l", "NR", "U", "NR", "1", "U", "ANF", "1", "L", "NB", "0.25"});
  EXPECT_EQ(run.out, "1\n0\n0.250980\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(backend_.sets(), (std::vector<std::string>{"NR 1", "ANF 1", "level 10 64"}));
}

// WSJT-X's "Split Operation: Rig": split on, the transmit frequency and mode on VFO B.
TEST_F(HamlibClient, SplitsOnTheOtherVfo) {
  // Hamlib 4.5's client reads the transmit frequency with "f" after selecting the transmit
  // VFO with V: "i" itself is read in the protocol tests.
  const Run run = rigctl({"S", "1", "VFOB", "I", "14075500", "X", "PKTUSB", "0", "x", "s"});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "PKTUSB\n2400\n1\nVFOB\n");
  EXPECT_EQ(backend_.sets(),
            (std::vector<std::string>{"split 1", "other frequency 14075500", "other mode USB data FIL2"}));
}

// The transmitter's meters as a logger or a power display reads them.
TEST_F(HamlibClient, ReadsTheMeters) {
  RigSnapshot rig = backend_.snapshot();
  rig.transmitting = true;
  rig.power_meter = 213;
  rig.vd_meter = 241;
  rig.id_meter = 97;
  rig.swr_meter = 80;
  rig.s_meter = 120;
  backend_.set_snapshot(rig);
  const Run run = rigctl({"l", "RFPOWER_METER_WATTS", "l", "VD_METER", "l", "ID_METER", "l", "SWR", "l", "RAWSTR",
                          "l", "PREAMP", "l", "ATT"});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "100.000000\n16.000000\n10.000000\n2.000000\n120\n0\n0\n");
}

// CW as a logger's keyer sends it: the speed, a text, the stop.
TEST_F(HamlibClient, SendsTextThroughTheKeyer) {
  RigSnapshot rig = backend_.snapshot();
  rig.mode = Mode::Cw;
  rig.levels[index_of(Level::KeyerSpeed)] = 85;
  backend_.set_snapshot(rig);
  const Run run = rigctl({"l", "KEYSPD", "L", "KEYSPD", "30", "b", "CQ TEST DE F4XYZ", "\\stop_morse"});
  // Hamlib 4.5.4's client, once it has sent CW, prints scraps of its debug text on
  // standard error as it closes (its keyer thread's); only an error would count.
  EXPECT_EQ(run.err.find("error"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "20\n");
  EXPECT_EQ(backend_.sets(), (std::vector<std::string>{"level 11 146", "morse CQ TEST DE F4XYZ", "ptt 0"}));
}

// The client reports a refused set as Hamlib's error text.
TEST_F(HamlibClient, SeesARefusedSet) {
  backend_.refuse_sets(true);
  const Run run = rigctl({"F", "7100000"});
  const std::string printed = run.err + run.out;
  EXPECT_NE(printed.find("set_freq: error"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Command rejected by the rig"), std::string::npos) << printed;
}

// A radio that does not answer reads as one: Hamlib's time-out, and powered off.
TEST_F(HamlibClient, SeesASilentRadio) {
  RigSnapshot rig = backend_.snapshot();
  rig.silent = true;
  backend_.set_snapshot(rig);
  const Run run = rigctl({"f", "\\get_powerstat"});
  const std::string printed = run.err + run.out;
  EXPECT_NE(printed.find("get_freq: error = "), std::string::npos) << printed;
  EXPECT_NE(printed.find("Communication timed out"), std::string::npos) << printed;
  EXPECT_NE(run.out.find("0\n"), std::string::npos) << printed;
}

}  // namespace
}  // namespace ondalink::rigctl

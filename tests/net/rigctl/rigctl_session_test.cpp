/*
 * Runs rigctl protocol lines through RigctlSession and compares both the answer text and the list
 * of sets that reached a fake radio. Table tests use check(), which gives each row a new session
 * and puts the radio's snapshot back afterwards; change() alters the starting state between
 * tables. Tests about state that lasts, such as quitting, the chosen VFO or a keyed transmitter,
 * build their own sessions over the shared backend.
 */
#include "net/rigctl/rigctl_session.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fake_rig_backend.hpp"
#include "net/rigctl/dump_state.hpp"

namespace ondalink::rigctl {
namespace {

using Sets = std::vector<std::string>;

struct Exchange {
  std::string_view line;
  // A view owns nothing: answers built with + are temporaries that last only until the check()
  // call holding the table ends, so such a table must not be kept in a variable.
  std::string_view answer;
  Sets sets;  // what the line set on the radio, in order
};

class RigctlSessionTest : public ::testing::Test {
 protected:
  // Starts with VFO A selected in USB data, filter 2. The frequency and mode fields describe the
  // selected VFO; the other one keeps what the fake starts with, which the tests expect to be
  // 7074000 Hz, USB, filter 1.
  RigctlSessionTest() {
    RigSnapshot rig = backend_.snapshot();
    rig.frequency_hz = 14'074'000;
    rig.mode = Mode::Usb;
    rig.data = true;
    rig.filter = 2;
    rig.vfo = 0;
    // Raw settings from 0 to 255, indexed by Level: AF comes first, RF power is index 6 (102 / 255
    // = 0.4) and keyer speed index 11.
    rig.levels = {128, 255, 0, 51, 0, 255, 102, 128, 128, 64, 191, 85};
    rig.switches = {true, false, true};
    rig.preamp = 1;
    rig.attenuator = false;
    rig.agc = 2;
    rig.tuner = true;
    // Raw meter readings that convert to round values: 60 is halfway to the 120 that reads as 0 dB
    // and gives -27, and 143 on the power meter is half power, 50 W.
    rig.s_meter = 60;
    rig.power_meter = 143;
    rig.swr_meter = 48;
    rig.alc_meter = 60;
    rig.comp_meter = 130;
    rig.vd_meter = 13;
    rig.id_meter = 146;
    backend_.set_snapshot(rig);
  }

  // Each line on a fresh session over the same radio, so one case's state does not leak.
  void check(const std::vector<Exchange>& exchanges) {
    for (const Exchange& exchange : exchanges) {
      // Taken for each row, so what change() set beforehand is kept while the row's own sets are
      // undone.
      const RigSnapshot before = backend_.snapshot();
      // The record runs on across rows, so without this a row would also see the sets of the one
      // before.
      backend_.clear_sets();
      RigctlSession session(backend_);
      EXPECT_EQ(session.answer(exchange.line), exchange.answer) << exchange.line;
      EXPECT_EQ(backend_.sets(), exchange.sets) << exchange.line;
      backend_.set_snapshot(before);
    }
  }

  // Edits a copy of the current snapshot and writes it back, so the changes of several calls in
  // one test add up. The parameter is a plain function pointer, so the lambdas passed here cannot
  // capture anything.
  void change(void (*edit)(RigSnapshot&)) {
    RigSnapshot rig = backend_.snapshot();
    edit(rig);
    backend_.set_snapshot(rig);
  }

  FakeRigBackend backend_;
};

TEST_F(RigctlSessionTest, ReadsTheRadioInBothForms) {
  // A plain get answers bare values, one per line, without an RPRT line. The + form names the
  // command first and ends in RPRT; with ; the fields are joined by semicolons and only the end
  // has a newline. chk_vfo differs: its + form is the single ChkVFO line.
  check({
      {"f", "14074000\n", {}},
      {"\\get_freq", "14074000\n", {}},
      {"+f", "get_freq:\nFrequency: 14074000\nRPRT 0\n", {}},
      {"m", "PKTUSB\n2400\n", {}},
      {"\\get_mode", "PKTUSB\n2400\n", {}},
      {";m", "get_mode:;Mode: PKTUSB;Passband: 2400;RPRT 0\n", {}},
      {"v", "VFOA\n", {}},
      {"+\\get_vfo", "get_vfo:\nVFO: VFOA\nRPRT 0\n", {}},
      {"t", "0\n", {}},
      {"+t", "get_ptt:\nPTT: 0\nRPRT 0\n", {}},
      {"s", "0\nVFOA\n", {}},
      {"+\\get_split_vfo", "get_split_vfo:\nSplit: 0\nTX VFO: VFOA\nRPRT 0\n", {}},
      {"u TUNER", "1\n", {}},
      {"+\\get_func TUNER", "get_func: TUNER\n1\nRPRT 0\n", {}},
      {"\\get_powerstat", "1\n", {}},
      {"+\\get_powerstat", "get_powerstat:\nPower Status: 1\nRPRT 0\n", {}},
      {"\\get_lock_mode", "0\n", {}},
      {"\\chk_vfo", "0\n", {}},
      {"+\\chk_vfo", "ChkVFO: 0\n", {}},
      {"f\r", "14074000\n", {}},
      {"fm", "14074000\nPKTUSB\n2400\n", {}},
  });
}

TEST_F(RigctlSessionTest, ReadsLevelsAndMeters) {
  // Levels are raw / 255 with six decimals, so 51 reads 0.200000. PREAMP and ATT answer in dB, so
  // preamp 1 is 10, and AGC answers Hamlib's codes. RFPOWER is the setting, 0.4 here, while
  // RFPOWER_METER is the reading, 0.5.
  check({
      {"l AF", "0.501961\n", {}},
      {"l RF", "1.000000\n", {}},
      {"l SQL", "0.000000\n", {}},
      {"l MICGAIN", "0.200000\n", {}},
      {"l COMP", "0.000000\n", {}},
      {"l MONITOR_GAIN", "1.000000\n", {}},
      {"\\get_level RFPOWER", "0.400000\n", {}},
      {"l NR", "0.250980\n", {}},
      {"l NB", "0.749020\n", {}},
      {"u NR", "1\n", {}},
      {"u NB", "0\n", {}},
      {"+\\get_func ANF", "get_func: ANF\n1\nRPRT 0\n", {}},
      {"+l RFPOWER", "get_level: RFPOWER\n0.400000\nRPRT 0\n", {}},
      {"l PREAMP", "10\n", {}},
      {"l ATT", "0\n", {}},
      {"l AGC", "5\n", {}},  // MID is Hamlib's MEDIUM
      {"l STRENGTH", "-27\n", {}},
      {"l RFPOWER_METER", "0.500000\n", {}},
      {"l SWR", "1.500000\n", {}},
      {"l ALC", "0.500000\n", {}},
      {"l COMP_METER", "15.000000\n", {}},
      {"l RFPOWER_METER_WATTS", "50.000000\n", {}},
      {"l RAWSTR", "60\n", {}},
      {"l VD_METER", "10.000000\n", {}},
      {"l ID_METER", "15.000000\n", {}},
      // rigctld 4.5 labels neither a level nor a function in the extended form.
      {"+l ID_METER", "get_level: ID_METER\n15.000000\nRPRT 0\n", {}},
      {";\\get_level RAWSTR", "get_level: RAWSTR;60;RPRT 0\n", {}},
      {"+u TUNER", "get_func: TUNER\n1\nRPRT 0\n", {}},
  });
}

TEST_F(RigctlSessionTest, OnlyAMeterReadTellsTheBackendThatAClientLooksAtTheMeters) {
  // The flag says whether the line reads a meter. COMP and RFPOWER are settings, unlike COMP_METER
  // and RFPOWER_METER, and setting a level or asking for an unknown one must not count.
  const std::pair<const char*, bool> cases[] = {
      {"l STRENGTH", true},      {"l RAWSTR", true},       {"l RFPOWER_METER", true},
      {"l RFPOWER_METER_WATTS", true}, {"l SWR", true},     {"l ALC", true},
      {"l COMP_METER", true},    {"l VD_METER", true},     {"+\\get_level ID_METER", true},
      {"l RFPOWER", false},      {"l COMP", false},        {"l AGC", false},
      {"l PREAMP", false},       {"l NOSUCH", false},      {"L RFPOWER 0.5", false},
      {"f", false},              {"t", false},             {"\\get_vfo_info VFOA", false},
  };
  for (const auto& [line, meter] : cases) {
    // The count belongs to the shared backend and keeps growing, so each line is judged by the
    // difference it makes.
    const int before = backend_.meter_reads();
    RigctlSession session(backend_);
    session.answer(line);
    EXPECT_EQ(backend_.meter_reads() - before, meter ? 1 : 0) << line;
  }
}

// What recent clients read of both VFOs at once, in Hamlib 4.5's layout and checksum.
TEST_F(RigctlSessionTest, ReadsBothVfos) {
  // RX marks the selected VFO and TX the transmitting one, which is the same while split is off.
  // The checksum is a literal, so a change to the report's text needs a new value here and in the
  // split test.
  const std::string info =
      "VFO=VFOA Freq=14074000 Mode=PKTUSB Width=2400 RX=1 TX=1\n"
      "VFO=VFOB Freq=7074000 Mode=USB Width=3000 RX=0 TX=0\n"
      "Split=0 SatMode=0\nRig=IC-7300\nApp=Ondalink\nVersion=20210506 1.0.0\nCRC=0x7d2b6d1c\n";
  check({
      {"\\get_vfo_info VFOA", "14074000\nPKTUSB\n2400\n0\n0\n", {}},
      {"\\get_vfo_info currVFO", "14074000\nPKTUSB\n2400\n0\n0\n", {}},
      {"\\get_vfo_info VFOB", "7074000\nUSB\n3000\n0\n0\n", {}},
      {"+\\get_vfo_info VFOB",
       "get_vfo_info: VFOB\nFreq: 7074000\nMode: USB\nWidth: 3000\nSplit: 0\nSatMode: 0\nRPRT 0\n", {}},
      {"\\get_vfo_info VFOC", "RPRT -1\n", {}},
      {"\\get_vfo_info", "RPRT -1\n", {}},
      {"\\get_rig_info", info + "\n", {}},
      {"+\\get_rig_info", "get_rig_info:\n" + info + "\nRPRT 0\n", {}},
  });
}

// Split as digital-mode programs run it ("Split Operation: Rig"): the transmit side is the
// unselected VFO, set and read without selecting it.
TEST_F(RigctlSessionTest, SplitsOnTheOtherVfo) {
  // A read sees a set made earlier on its line: I 14075500 i gives the new frequency. Passband 0
  // takes the normal filter 2. Passband -1 is turned into the other VFO's present filter, 1,
  // whereas for the selected VFO it is recorded as keep.
  check({
      {"i", "7074000\n", {}},
      {"+\\get_split_freq", "get_split_freq:\nTX Frequency: 7074000\nRPRT 0\n", {}},
      {"x", "USB\n3000\n", {}},
      {"+x", "get_split_mode:\nTX Mode: USB\nTX Passband: 3000\nRPRT 0\n", {}},
      {"I 14075500", "RPRT 0\n", {"other frequency 14075500"}},
      {"+\\set_split_freq 14.0755e6", "set_split_freq: 14.0755e6\nRPRT 0\n", {"other frequency 14075500"}},
      {"I 14075500 i", "RPRT 0\n14075500\n", {"other frequency 14075500"}},
      {"X PKTUSB 0", "RPRT 0\n", {"other mode USB data FIL2"}},
      {"X CW 250", "RPRT 0\n", {"other mode CW FIL3"}},
      {"X LSB -1", "RPRT 0\n", {"other mode LSB FIL1"}},  // keeps the other VFO's filter
      {"+\\set_split_mode PKTLSB 3000", "set_split_mode: PKTLSB 3000\nRPRT 0\n", {"other mode LSB data FIL1"}},
      {"X FM-D 7000 x", "RPRT 0\nPKTFM\n7000\n", {"other mode FM data FIL3"}},
      {"S 1 VFOB I 14076000 X PKTUSB 2400 s",
       "RPRT 0\nRPRT 0\nRPRT 0\n1\nVFOB\n",
       {"split 1", "other frequency 14076000", "other mode USB data FIL2"}},
      {"I", "RPRT -1\n", {}},
      {"I 29999", "RPRT -1\n", {}},
      {"I 74800001", "RPRT -1\n", {}},
      {"I nan", "RPRT -1\n", {}},
      {"X USB", "RPRT -1\n", {}},
      {"X RTTY 2400", "RPRT -1\n", {}},
      {"X USB -2", "RPRT -1\n", {}},
  });
  change([](RigSnapshot& rig) { rig.silent = true; });
  check({{"i", "RPRT -5\n", {}}, {"x", "RPRT -5\n", {}}, {"I 7100000", "RPRT 0\n", {"other frequency 7100000"}}});
  // The fake records a set even when it refuses it, so these rows still list one. The radio is
  // also still silent from the change above.
  backend_.refuse_sets(true);
  check({{"I 7100000", "RPRT -9\n", {"other frequency 7100000"}}, {"X USB 0", "RPRT -9\n", {"other mode USB FIL2"}}});
}

// The other way the radio can be: split on VFO B, transmitting, CW with DATA, FIL1.
TEST_F(RigctlSessionTest, ReadsSplitAndTransmit) {
  // The frequency field follows the selected VFO, so with vfo at 1 the 14074000 Hz belong to VFO B
  // and 7074000 to A. The data flag is still on from the constructor, yet m says CW, which has no
  // data name.
  change([](RigSnapshot& rig) {
    rig.vfo = 1;
    rig.split = true;
    rig.transmitting = true;
    rig.mode = Mode::Cw;
    rig.filter = 1;
    rig.preamp = 2;
    rig.attenuator = true;
    rig.agc = 3;
  });
  // Split transmits on the VFO that is not selected: with B selected, s names VFOA, and the report
  // gives RX=1 to B and TX=1 to A.
  check({
      {"v", "VFOB\n", {}},
      {"s", "1\nVFOA\n", {}},
      {"t", "1\n", {}},
      {"m", "CW\n1200\n", {}},
      {"l PREAMP", "20\n", {}},
      {"l ATT", "20\n", {}},
      {"l AGC", "3\n", {}},
      {"\\get_rig_info",
       "VFO=VFOA Freq=7074000 Mode=USB Width=3000 RX=0 TX=1\n"
       "VFO=VFOB Freq=14074000 Mode=CW Width=1200 RX=1 TX=0\n"
       "Split=1 SatMode=0\nRig=IC-7300\nApp=Ondalink\nVersion=20210506 1.0.0\nCRC=0x46dabe60\n\n",
       {}},
      {"+\\get_vfo_info VFOB",
       "get_vfo_info: VFOB\nFreq: 14074000\nMode: CW\nWidth: 1200\nSplit: 1\nSatMode: 0\nRPRT 0\n", {}},
  });
}

TEST_F(RigctlSessionTest, SetsTheRadio) {
  // Level fractions are scaled by 255 and rounded to the nearest: 0.5 gives 127.5 and so 128, 0.75
  // gives 191.25 and so 191. Frequencies may carry a fraction or an exponent, and both range ends,
  // 30000 and 74800000 Hz, are accepted. PTT 1, 2 and 3 all key the transmitter. Hamlib's AGC
  // codes 2, 5 and 3 become the radio's 1, 2 and 3.
  check({
      {"F 7100000", "RPRT 0\n", {"frequency 7100000"}},
      {"\\set_freq 7100000.000000", "RPRT 0\n", {"frequency 7100000"}},
      {"+F 7.1e6", "set_freq: 7.1e6\nRPRT 0\n", {"frequency 7100000"}},
      {"F 30000", "RPRT 0\n", {"frequency 30000"}},
      {"F 74800000", "RPRT 0\n", {"frequency 74800000"}},
      {"M USB 2400", "RPRT 0\n", {"mode USB FIL2"}},
      {"M LSB 3000", "RPRT 0\n", {"mode LSB FIL1"}},
      {"M PKTUSB 1700", "RPRT 0\n", {"mode USB data FIL3"}},
      {"M CW 500", "RPRT 0\n", {"mode CW FIL2"}},
      {"M AM 0", "RPRT 0\n", {"mode AM FIL2"}},  // Hamlib's normal passband
      {"M PKTLSB 0", "RPRT 0\n", {"mode LSB data FIL2"}},
      {"M FM -1", "RPRT 0\n", {"mode FM keep"}},
      {"M USB -1.0", "RPRT 0\n", {"mode USB keep"}},
      {"M CW 375", "RPRT 0\n", {"mode CW FIL2"}},  // halfway: the wider
      {"M CW 1", "RPRT 0\n", {"mode CW FIL3"}},
      {"M AM 100000", "RPRT 0\n", {"mode AM FIL1"}},
      {"+M PKTUSB 0", "set_mode: PKTUSB 0\nRPRT 0\n", {"mode USB data FIL2"}},
      {"M PKTFM 15000", "RPRT 0\n", {"mode FM data FIL1"}},
      {"M FM-D 7000", "RPRT 0\n", {"mode FM data FIL3"}},
      {"+\\set_mode PKTAM 6000", "set_mode: PKTAM 6000\nRPRT 0\n", {"mode AM data FIL2"}},
      {"T 1", "RPRT 0\n", {"ptt 1"}},
      {"T 2", "RPRT 0\n", {"ptt 1"}},
      {"T 3", "RPRT 0\n", {"ptt 1"}},
      {"+\\set_ptt 0", "set_ptt: 0\nRPRT 0\n", {"ptt 0"}},
      {"S 1 VFOB", "RPRT 0\n", {"split 1"}},
      {"S 1 currVFO", "RPRT 0\n", {"split 1"}},
      {"\\set_split_vfo 0 VFOA", "RPRT 0\n", {"split 0"}},
      {"L AF 0.5", "RPRT 0\n", {"level 0 128"}},
      {"L RF 1", "RPRT 0\n", {"level 1 255"}},
      {"L SQL 0", "RPRT 0\n", {"level 2 0"}},
      {"L MICGAIN 0.2", "RPRT 0\n", {"level 3 51"}},
      {"L COMP 0.25", "RPRT 0\n", {"level 4 64"}},
      {"L MONITOR_GAIN 0.75", "RPRT 0\n", {"level 5 191"}},
      {"+\\set_level RFPOWER 0.400000", "set_level: RFPOWER 0.400000\nRPRT 0\n", {"level 6 102"}},
      {"L PREAMP 0", "RPRT 0\n", {"preamp 0"}},
      {"L PREAMP 10", "RPRT 0\n", {"preamp 1"}},
      {"L PREAMP 20", "RPRT 0\n", {"preamp 2"}},
      {"L ATT 20", "RPRT 0\n", {"attenuator 1"}},
      {"L ATT 0", "RPRT 0\n", {"attenuator 0"}},
      {"L AGC 2", "RPRT 0\n", {"agc 1"}},
      {"L AGC 5", "RPRT 0\n", {"agc 2"}},
      {"L AGC 3", "RPRT 0\n", {"agc 3"}},
      {"U TUNER 1", "RPRT 0\n", {"tuner 1"}},
      {"L NR 0.5", "RPRT 0\n", {"level 9 128"}},
      {"L NB 1", "RPRT 0\n", {"level 10 255"}},
      {"U NR 0", "RPRT 0\n", {"NR 0"}},
      {"U NB 1", "RPRT 0\n", {"NB 1"}},
      {"\\set_func ANF 0", "RPRT 0\n", {"ANF 0"}},
      {"+\\set_func TUNER 0", "set_func: TUNER 0\nRPRT 0\n", {"tuner 0"}},
      {"F 7100000 f", "RPRT 0\n7100000\n", {"frequency 7100000"}},
  });
}

// Hamlib's client reads and sets VFO B by selecting it and VFO A again: that addresses the
// client's own frequency and mode commands and leaves the radio's selected VFO alone.
TEST_F(RigctlSessionTest, VSelectsTheVfoTheClientAddressesNotTheRadios) {
  // V records no set. Afterwards f, m, F and M go to the VFO the client chose, through the
  // other-VFO calls when the radio has not selected it, which is why F after V Sub records other
  // frequency.
  check({
      {"V VFOB f m v", "RPRT 0\n7074000\nUSB\n3000\nVFOB\n", {}},
      {"V Sub F 7100000 M CW 0", "RPRT 0\nRPRT 0\nRPRT 0\n", {"other frequency 7100000", "other mode CW FIL2"}},
      {"V VFOB M LSB -1", "RPRT 0\nRPRT 0\n", {"other mode LSB FIL1"}},  // keeps VFO B's filter
      {"V VFOB V VFOA f F 7100000", "RPRT 0\nRPRT 0\n14074000\nRPRT 0\n", {"frequency 7100000"}},
      {"\\set_vfo VFOB \\get_vfo_info currVFO", "RPRT 0\n7074000\nUSB\n3000\n0\n0\n", {}},
      {"V currVFO v f", "RPRT 0\nVFOA\n14074000\n", {}},
      {"V VFOB i s", "RPRT 0\n7074000\n0\nVFOA\n", {}},  // split stays the radio's
  });
  // With the radio on VFO B, a client that chose VFO A addresses the unselected one.
  change([](RigSnapshot& rig) { rig.vfo = 1; });
  // A client that has sent no V follows the radio, so v answers VFOB at once.
  check({
      {"v f", "VFOB\n14074000\n", {}},
      {"V VFOA f F 7000000", "RPRT 0\n7074000\nRPRT 0\n", {"other frequency 7000000"}},
  });
  // One client's choice is not another's.
  RigctlSession chooser(backend_);
  // Both sessions share the backend but not the choice. The chooser speaks first, so a choice kept
  // on the radio's side would show in the other's answer.
  RigctlSession other(backend_);
  EXPECT_EQ(chooser.answer("V VFOA v"), "RPRT 0\nVFOA\n");
  EXPECT_EQ(other.answer("v"), "VFOB\n");
}

TEST_F(RigctlSessionTest, RefusesBadArgumentsWithoutSetting) {
  // Numbers must be finite, decimal, in range and used up to their last character, so nan, 0x100
  // and 7100000Hz all fail. A passband of -2 fails because -1 is the one negative value with a
  // meaning. PREAMP wants a whole number: 10 is accepted, 10.0 is not. The + form still names the
  // command before the error.
  check({
      {"F", "RPRT -1\n", {}},
      {"+F", "set_freq:\nRPRT -1\n", {}},
      {"F abc", "RPRT -1\n", {}},
      {"F -5", "RPRT -1\n", {}},
      {"F 29999", "RPRT -1\n", {}},
      {"F 74800001", "RPRT -1\n", {}},
      {"F nan", "RPRT -1\n", {}},
      {"F inf", "RPRT -1\n", {}},
      {"F 1e30", "RPRT -1\n", {}},
      {"F 99999999999999999999999", "RPRT -1\n", {}},
      {"F 0x100", "RPRT -1\n", {}},
      {"F 7100000Hz", "RPRT -1\n", {}},
      {"M USB", "RPRT -1\n", {}},
      {"M usb 2400", "RPRT -1\n", {}},
      {"M RTTY 2400", "RPRT -1\n", {}},
      {"M USB -2", "RPRT -1\n", {}},
      {"M USB 1e12", "RPRT -1\n", {}},
      {"M USB nan", "RPRT -1\n", {}},
      {"V", "RPRT -1\n", {}},
      {"V VFOC", "RPRT -1\n", {}},
      {"V MEM", "RPRT -1\n", {}},
      {"T 4", "RPRT -1\n", {}},
      {"T -1", "RPRT -1\n", {}},
      {"T on", "RPRT -1\n", {}},
      {"S 1", "RPRT -1\n", {}},
      {"S 2 VFOB", "RPRT -1\n", {}},
      {"S 1 VFOA", "RPRT -1\n", {}},  // VFO A is selected: in split the radio sends on B
      {"S 1 Main", "RPRT -1\n", {}},
      {"S 1 elsewhere", "RPRT -1\n", {}},
      {"l", "RPRT -1\n", {}},
      {"l FOO", "RPRT -1\n", {}},
      {"l VOXGAIN", "RPRT -1\n", {}},
      {"L AF", "RPRT -1\n", {}},
      {"L AF 1.5", "RPRT -1\n", {}},
      {"L AF -0.1", "RPRT -1\n", {}},
      {"L AF nan", "RPRT -1\n", {}},
      {"L RFPOWER inf", "RPRT -1\n", {}},
      {"L PREAMP 5", "RPRT -1\n", {}},
      {"L PREAMP 10.0", "RPRT -1\n", {}},
      {"L ATT 10", "RPRT -1\n", {}},
      {"L AGC 1", "RPRT -1\n", {}},
      {"L AGC 6", "RPRT -1\n", {}},
      {"u", "RPRT -1\n", {}},
      {"u VOX", "RPRT -1\n", {}},
      {"U TUNER", "RPRT -1\n", {}},
      {"U TUNER 2", "RPRT -1\n", {}},
      {"U NR 2", "RPRT -1\n", {}},
      {"U ANF", "RPRT -1\n", {}},
      {"+L AF 2", "set_level: AF 2\nRPRT -1\n", {}},
  });
}

// As rigctld answers a set of what the rig cannot set: RIG_ENAVAIL.
TEST_F(RigctlSessionTest, WhatCannotBeSetIsNotAvailable) {
  // The name is judged before the value: U FOO x gives -11, not the -1 of a bad number. Meters are
  // known names that can be read but not set. Reading an unknown level gives -1 instead.
  check({
      {"L FOO 1", "RPRT -11\n", {}},
      {"U VOX 1", "RPRT -11\n", {}},
      {"U FOO x", "RPRT -11\n", {}},
      {"+L FOO 1", "set_level: FOO 1\nRPRT -11\n", {}},
      {"L STRENGTH 5", "RPRT -11\n", {}},
      {"L SWR 1", "RPRT -11\n", {}},
      {"L ALC 0", "RPRT -11\n", {}},
      {"L RFPOWER_METER 0.5", "RPRT -11\n", {}},
      {"L COMP_METER 0", "RPRT -11\n", {}},
      {"L RFPOWER_METER_WATTS 10", "RPRT -11\n", {}},
      {"L RAWSTR 1", "RPRT -11\n", {}},
      {"L VD_METER 13.8", "RPRT -11\n", {}},
      {"L ID_METER 1", "RPRT -11\n", {}},
  });
}

TEST_F(RigctlSessionTest, UnknownCommandsAreNotImplemented) {
  // An unknown command ends the line: f is answered, then comes -4, and the F after it never runs.
  // The + form prints no header here, as there is no known name to show.
  check({
      {"j", "RPRT -4\n", {}},
      {"+j", "RPRT -4\n", {}},
      {"\\set_rit 100", "RPRT -4\n", {}},
      {"\\set_lock_mode 1", "RPRT -4\n", {}},
      {"f \\nonsense F 7000000", "14074000\nRPRT -4\n", {}},
  });
}

TEST_F(RigctlSessionTest, RefusedSetsAreRejected) {
  // Whichever command was refused, the session must pass it on as -9, Hamlib's code for a rejected
  // command.
  backend_.refuse_sets(true);
  check({
      {"F 7100000", "RPRT -9\n", {"frequency 7100000"}},
      {"M USB 2400", "RPRT -9\n", {"mode USB FIL2"}},
      {"T 1", "RPRT -9\n", {"ptt 1"}},
      {"S 1 VFOB", "RPRT -9\n", {"split 1"}},
      {"L AF 0.5", "RPRT -9\n", {"level 0 128"}},
      {"L PREAMP 10", "RPRT -9\n", {"preamp 1"}},
      {"L ATT 20", "RPRT -9\n", {"attenuator 1"}},
      {"L AGC 3", "RPRT -9\n", {"agc 3"}},
      {"U TUNER 0", "RPRT -9\n", {"tuner 0"}},
      {"+F 7100000", "set_freq: 7100000\nRPRT -9\n", {"frequency 7100000"}},
  });
}

TEST_F(RigctlSessionTest, TransmitLockRefusesKeyingOnly) {
  change([](RigSnapshot& rig) { rig.tx_locked = true; });
  // Unlike a refused set, locked keying leaves nothing in the record. T 0 must still go through,
  // since blocking it could leave a transmitter keyed.
  check({
      {"T 1", "RPRT -9\n", {}},
      {"T 3", "RPRT -9\n", {}},
      {"T 0", "RPRT 0\n", {"ptt 0"}},
  });
}

TEST_F(RigctlSessionTest, SendsTextThroughTheKeyerInCwAndStopsItAsAnUnkey) {
  change([](RigSnapshot& rig) { rig.mode = Mode::Cw; });
  // The text is put in capitals and trimmed, and one unsupported character, the ! in 73!, refuses
  // all of it. KEYSPD fits a scale of 6 to 48 over the raw 0 to 255: 85 reads as 6 + 85 * 42 / 255
  // = 20, and 30 becomes 24 * 255 / 42 = 145.7, sent as 146. 5 and 49 lie just outside.
  check({
      {"b cq de f4xyz/p", "RPRT 0\n", {"morse CQ DE F4XYZ/P"}},
      {"\\send_morse  CQ TEST  ", "RPRT 0\n", {"morse CQ TEST"}},
      {"+\\send_morse CQ", "send_morse: CQ\nRPRT 0\n", {"morse CQ"}},
      {"b", "RPRT -1\n", {}},
      {"b   ", "RPRT -1\n", {}},
      {"b 73!", "RPRT -1\n", {}},
      {"\\stop_morse", "RPRT 0\n", {"ptt 0"}},
      {"l KEYSPD", "20\n", {}},
      {"+l KEYSPD", "get_level: KEYSPD\n20\nRPRT 0\n", {}},
      {"L KEYSPD 30", "RPRT 0\n", {"level 11 146"}},
      {"L KEYSPD 5", "RPRT -1\n", {}},
      {"L KEYSPD 49", "RPRT -1\n", {}},
  });
  // The keyer sends nothing outside CW, and nothing under TX LOCK.
  change([](RigSnapshot& rig) { rig.mode = Mode::Usb; });
  // The wrong mode is a rejection, -9, and not -1, as the text itself is valid.
  check({{"b CQ", "RPRT -9\n", {}}});
  change([](RigSnapshot& rig) {
    // Back to CW, so that the lock alone explains the refusal.
    rig.mode = Mode::Cw;
    rig.tx_locked = true;
  });
  check({{"b CQ", "RPRT -9\n", {}}});
}

TEST_F(RigctlSessionTest, WithoutTheRadioOnlyTheSessionCommandsAnswer) {
  change([](RigSnapshot& rig) { rig.connected = false; });
  // The connection is checked before the arguments, so F nonsense gives -6 and not -1.
  check({
      {"f", "RPRT -6\n", {}},
      {"+f", "get_freq:\nRPRT -6\n", {}},
      {"F 7100000", "RPRT -6\n", {}},
      {"F nonsense", "RPRT -6\n", {}},
      {"m", "RPRT -6\n", {}},
      {"M USB 2400", "RPRT -6\n", {}},
      {"v", "RPRT -6\n", {}},
      {"V VFOB", "RPRT -6\n", {}},
      {"t", "RPRT -6\n", {}},
      {"T 1", "RPRT -6\n", {}},
      {"s", "RPRT -6\n", {}},
      {"S 1 VFOB", "RPRT -6\n", {}},
      {"l AF", "RPRT -6\n", {}},
      {"L AF 0.5", "RPRT -6\n", {}},
      {"u TUNER", "RPRT -6\n", {}},
      {"U TUNER 1", "RPRT -6\n", {}},
      {"\\get_lock_mode", "RPRT -6\n", {}},
      {"\\chk_vfo", "0\n", {}},
      {"\\get_powerstat", "1\n", {}},
      {"q", "RPRT 0\n", {}},
  });
  RigctlSession session(backend_);
  EXPECT_EQ(session.answer("\\dump_state"), dump_state_text());
}

// Connected but not answering (or not heard yet): nothing read is a reading, so reads
// time out as Hamlib's serial backends do; changes still wait for the radio to return.
TEST_F(RigctlSessionTest, ASilentRadioTimesOutReadsAndSaysItIsOff) {
  change([](RigSnapshot& rig) { rig.silent = true; });
  // A failed read does not end the line: f F 7100000 answers -5 and then still sets the frequency.
  // get_powerstat says 0 here, although it says 1 when the radio is not connected at all.
  check({
      {"f", "RPRT -5\n", {}},
      {"+f", "get_freq:\nRPRT -5\n", {}},
      {"m", "RPRT -5\n", {}},
      {"v", "RPRT -5\n", {}},
      {"t", "RPRT -5\n", {}},
      {"s", "RPRT -5\n", {}},
      {"l STRENGTH", "RPRT -5\n", {}},
      {"\\get_func TUNER", "RPRT -5\n", {}},
      {"\\get_powerstat", "0\n", {}},
      {"+\\get_powerstat", "get_powerstat:\nPower Status: 0\nRPRT 0\n", {}},
      {"\\get_lock_mode", "0\n", {}},
      {"\\chk_vfo", "0\n", {}},
      {"F 7100000", "RPRT 0\n", {"frequency 7100000"}},
      {"T 0", "RPRT 0\n", {"ptt 0"}},
      {"f F 7100000", "RPRT -5\nRPRT 0\n", {"frequency 7100000"}},
  });
}

TEST_F(RigctlSessionTest, DumpStateInBothForms) {
  RigctlSession session(backend_);
  const std::string dump = dump_state_text();
  EXPECT_EQ(dump.substr(0, 7), "1\n3073\n");
  EXPECT_EQ(dump.substr(dump.size() - 5), "done\n");
  EXPECT_EQ(session.answer("\\dump_state"), dump);
  // The plain form sends the dump without an RPRT line; + puts the command name before the same
  // text and RPRT 0 after it.
  EXPECT_EQ(session.answer("+\\dump_state"), "dump_state:\n" + dump + "RPRT 0\n");
}

// FIL2 is each mode's normal filter (what "M <mode> 0" selects), AM transmits at a
// quarter of the power, 4 m at half, and the tuning steps are the radio's.
TEST_F(RigctlSessionTest, DumpStateSaysWhatTheRadioAndServerDo) {
  const std::string dump = dump_state_text();
  // Each text starts with a newline, so it matches only from the start of a line, and grouped
  // lines also pin the order: normal filter, narrow, wide. The mode masks fit together: 0xc0c, 0x2
  // and 0x1020 add up to 0x1c2e, and 0x400001 brings that to 0x401c2f.
  for (const char* expected : {
           "\n0xc0c 2400\n0xc0c 1800\n0xc0c 3000\n",  // USB, LSB and their data modes
           "\n0x2 500\n0x2 250\n0x2 1200\n",
           "\n0x400001 6000\n0x400001 3000\n0x400001 9000\n",
           "\n0x1020 10000\n0x1020 7000\n0x1020 15000\n",
           "\n14000000.000000 14350000.000000 0x1c2e 2000 100000 0x3 0x1\n"
           "14000000.000000 14350000.000000 0x400001 1000 25000 0x3 0x1\n",
           "\n70000000.000000 70500000.000000 0x1c2e 2000 50000 0x3 0x1\n",
           "\n0x401c2f 6250\n",
       }) {
    EXPECT_NE(dump.find(expected), std::string::npos) << expected;
  }
}

TEST_F(RigctlSessionTest, DumpCapsListsWhatIsServed) {
  RigctlSession session(backend_);
  const std::string caps = session.answer("1");
  EXPECT_EQ(session.answer("\\dump_caps"), caps);
  // The plain text already ends with its own RPRT 0, so + adds the header and no second result
  // line.
  EXPECT_EQ(session.answer("+\\dump_caps"), "dump_caps:\n" + caps);
  for (const char* expected : {
           "Caps dump for model: 3073\nModel name:\tIC-7300\nMfg name:\tIcom\n",
           "\nHas targetable VFO: N\n",
           "\nGet functions: NB ANF NR TUNER \n",
           "\nSet level: PREAMP(0..0/0) ATT(0..0/0) AF(0..0/0) RF(0..0/0) SQL(0..0/0) NR(0..0/0) RFPOWER(0..0/0) "
           "MICGAIN(0..0/0) KEYSPD(0..0/0) COMP(0..0/0) AGC(0..0/0) MONITOR_GAIN(0..0/0) NB(0..0/0) \n",
           "\n\tCW\tNormal: 500.0 Hz,\tNarrow: 250.0 Hz,\tWide: 1.2000 kHz\n",
           "\n\tFM\tNormal: 10.0000 kHz,\tNarrow: 7.0000 kHz,\tWide: 15.0000 kHz\n",
           "\nCan get Power Stat:\tY\n",
           "\nCan send Morse:\tY\nCan stop Morse:\tY\n",
           "\nCan set Split Freq:\tY\nCan get Split Freq:\tY\nCan set Split Mode:\tY\nCan get Split Mode:\tY\n",
       }) {
    EXPECT_NE(caps.find(expected), std::string::npos) << expected;
  }
  EXPECT_TRUE(caps.ends_with("\nRPRT 0\n"));
}

TEST_F(RigctlSessionTest, QuitClosesAndIgnoresTheRest) {
  for (const char* quit : {"q", "Q", "\\quit", "+q", "q f", "f q F 7000000"}) {
    backend_.clear_sets();
    RigctlSession session(backend_);
    const std::string answer = session.answer(quit);
    // Only the last seven characters are compared, as + puts a header and f a reading before the
    // quit's own result.
    EXPECT_EQ(answer.substr(answer.size() - 7), "RPRT 0\n") << quit;
    EXPECT_TRUE(session.wants_close()) << quit;
    // After a quit the session must neither answer nor set anything, even if it is handed another
    // line.
    EXPECT_EQ(session.answer("F 7000000"), "") << quit;
    EXPECT_TRUE(backend_.sets().empty()) << quit;
  }
  RigctlSession session(backend_);
  session.answer("f");
  EXPECT_FALSE(session.wants_close());
}

// A client that goes while it holds the transmitter keyed must not leave it keyed.
TEST_F(RigctlSessionTest, EndingUnkeysWhatThisClientKeyed) {
  // The b CQ rows need this, as text is refused outside CW.
  change([](RigSnapshot& rig) { rig.mode = Mode::Cw; });
  struct Case {
    std::vector<std::string_view> lines;
    bool refuse;
    Sets sets_at_end;
  };
  // T 1 followed by q still expects an unkey from end(): quitting asks for the close but does not
  // release the transmitter itself.
  const Case cases[] = {
      {{"T 1"}, false, {"ptt 0"}},
      {{"T 3", "f"}, false, {"ptt 0"}},
      {{"T 1", "T 0"}, false, {}},
      {{"T 0"}, false, {}},
      {{"f", "m"}, false, {}},
      {{"T 1", "T 4"}, false, {"ptt 0"}},  // a refused argument changes nothing
      {{"T 1", "q"}, false, {"ptt 0"}},
      {{"T 1"}, true, {}},  // the radio refused: this client never keyed it
      {{"b CQ"}, false, {"ptt 0"}},  // its text stops with the unkey
      {{"b CQ", "\\stop_morse"}, false, {}},
  };
  for (const Case& c : cases) {
    backend_.refuse_sets(c.refuse);
    RigctlSession session(backend_);
    for (const std::string_view line : c.lines) session.answer(line);
    // The refusal is lifted and the record emptied before end(), so what is compared is only what
    // end() sends.
    backend_.refuse_sets(false);
    backend_.clear_sets();
    session.end();
    // The second call must add nothing, so a list with one ptt 0 fails if the unkey is repeated.
    session.end();
    EXPECT_EQ(backend_.sets(), c.sets_at_end) << c.lines.front();
  }
}

TEST_F(RigctlSessionTest, ManyCommandsOnOneLineStopAtTheLimit) {
  RigctlSession session(backend_);
  std::string expected;
  for (int i = 0; i < 32; ++i) expected += "14074000\n";
  // A single -1 stands for all the requests dropped past the 32nd.
  EXPECT_EQ(session.answer(std::string(100'000, 'f')), expected + "RPRT -1\n");
  EXPECT_EQ(session.answer(std::string(100'000, ' ')), "");
  EXPECT_EQ(session.answer("F " + std::string(100'000, '9')), "RPRT -1\n");
  EXPECT_EQ(session.answer("l " + std::string(100'000, 'A')), "RPRT -1\n");
}

// Any bytes: every answer is empty or whole lines of text, and the session goes on answering.
TEST_F(RigctlSessionTest, SurvivesArbitraryBytes) {
  // The seed is fixed and the standard defines this generator's sequence, so a failing round fails
  // again on the next run.
  std::mt19937 random(7300);
  std::string alphabet = "fFmMvVtTsSlLuUqQ\\+;|, .-019eEAFRPTUVnai_#?\r\n\t\xff";
  // Added on its own because building a string from a literal stops at the first null character.
  alphabet += '\0';
  for (int round = 0; round < 2000; ++round) {
    // A random q closes its session, which then answers nothing, so each round needs a new one.
    RigctlSession session(backend_);
    std::string line(random() % 64, ' ');
    for (char& c : line) c = alphabet[random() % alphabet.size()];
    const std::string answer = session.answer(line);
    // An empty answer is allowed, for a blank or comment line for instance, and back() on an empty
    // string is undefined.
    if (!answer.empty()) {
      EXPECT_EQ(answer.back(), '\n') << line;
    }
  }
  RigctlSession session(backend_);
  // The random lines may have changed the shared radio, but t must still get an answer, be it a
  // value or an error.
  EXPECT_NE(session.answer("t"), "");
}

}  // namespace
}  // namespace ondalink::rigctl

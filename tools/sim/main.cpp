// ondalink-sim: a virtual IC-7300 on a pseudo-terminal.
//
// Prints the device to open as the radio's serial port on its first line, then
// answers CI-V like the radio. Lines typed on standard input act on the radio's
// front panel and cable: "f 7100000", "m lsb 2", "ptt on", "transceive off",
// "silent on", "deaf 300", "unplug", "replug", "quit". The spectrum scope streams
// its sweeps while the controller has its CI-V output on.
#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "schedule_carriers.hpp"
#include "sim_server.hpp"

namespace {

// The one thing the signal handler touches. volatile sig_atomic_t is the type a handler may write
// while the main loop reads it.
volatile std::sig_atomic_t g_stop = 0;

// Sets the flag and nothing more, since printing or freeing memory is not allowed in a handler.
// The main loop sees it within about 100 ms and leaves through its normal return, so destructors
// run.
void on_signal(int) { g_stop = 1; }

// Takes the stream as a parameter because --help prints to standard output and exits with 0, while
// a bad command line prints to standard error and exits with 2.
void usage(std::FILE* out) {
  std::fprintf(out,
               "usage: ondalink-sim [--log] [--echo] [--band-noise] [--baud N] [--link PATH]\n"
               "                    [--scope-hz N] [--schedule FILE] [--faults RATE] [--seed N]\n"
               "                    [--sound-pipe PATH]\n"
               "  --log         print every frame received, with its time, on standard error, and\n"
               "                when the transmitter keys and unkeys (\"transmit on\", \"transmit off\"),\n"
               "                the line changes bytes on their way in or an answer on its way out, the\n"
               "                cable is pulled or plugged\n"
               "                in; its first line gives the wall clock at its zero\n"
               "  --echo        repeat every received frame, like the radio's CI-V USB Echo Back\n"
               "  --band-noise  a busy band: the S-meter moves at almost every reading, between S5\n"
               "                and S9 with stations well over S9 now and then (calm by default)\n"
               "  --baud N      the radio's CI-V USB Baud Rate (4800, 9600, 19200, 38400, 57600 or\n"
               "                115200): a line set to another speed gets noise instead of answers\n"
               "                (any speed is answered by default)\n"
               "  --link PATH   keep a symbolic link at PATH to the current device, like the stable\n"
               "                name of a USB serial adapter; it follows the device on \"replug\"\n"
               "  --scope-hz N  spectrum-scope sweeps a second while its CI-V output is on (15)\n"
               "  --schedule FILE  a schedule file (EiBi CSV): its broadcasts on the air now are the\n"
               "                scope's signals (fixed test signals by default)\n"
               "  --faults RATE a faulty line: each frame or byte meets a fault with this chance (0 to\n"
               "                1, e.g. 0.01): frames dropped, doubled, late by up to 200 ms, refused\n"
               "                (FA), after a collision (FC) or garbage; bytes dropped, flipped, doubled.\n"
               "                What it did is printed on standard error at the end\n"
               "  --seed N      the faults' random seed, to play a run again (1)\n"
               "  --sound-pipe PATH  the receiver's sound, as the radio's USB sound card gives it, into\n"
               "                this pipe (a sound server's pipe source): 16-bit mono at 48 kHz in real\n"
               "                time; band noise, and in AM each broadcast on the air within 3 kHz as a\n"
               "                tone of 400 Hz plus 100 Hz a kHz of its frequency's last digit (other\n"
               "                modes hear its carrier's beat)\n"
               "commands on standard input:\n"
               "  f HZ | m MODE [FILTER] | ptt on|off   the front panel; reported unasked\n"
               "  transceive on|off                     CI-V Transceive: reports of the front panel or none\n"
               "  silent on|off                         switched off, cable in: nothing comes back\n"
               "  deaf MS                               the line lost both ways for MS milliseconds, as with\n"
               "                                        RF in the USB cable: nothing obeyed, answered or\n"
               "                                        reported; a keyed radio stays keyed (0 ends it)\n"
               "  unplug                                pull the cable for good\n"
               "  replug                                pull the cable, plug it in 300 ms later: a new device\n"
               "  quit\n");
}

// Matches without regard to case: the typed name is put in capitals, so "lsb" is compared as "LSB"
// with the text of each mode in the list. A mode outside this list gives nullopt, and the command
// is then reported as unknown.
std::optional<ondalink::Mode> mode_named(const std::string& name) {
  for (const auto mode : {ondalink::Mode::Lsb, ondalink::Mode::Usb, ondalink::Mode::Am, ondalink::Mode::Cw,
                          ondalink::Mode::Fm}) {
    std::string text(ondalink::mode_text(mode));
    std::string lower = name;
    // toupper is undefined for negative values, which a plain char can hold for accented letters,
    // hence the cast to unsigned char first.
    for (auto& c : lower) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (lower == text) return mode;
  }
  return std::nullopt;
}

// False when the simulator should end.
bool run_command(ondalink::sim::SimServer& server, const std::string& line) {
  std::istringstream in(line);
  std::string word;
  // A blank line holds no word and is passed over without a message.
  if (!(in >> word)) return true;
  if (word == "quit" || word == "exit") return false;
  if (word == "unplug") {
    server.unplug();
    std::fprintf(stderr, "câble débranché\n");
    return true;
  }
  if (word == "replug") {
    std::string error;
    // A failed replug does not end the simulator: the cable stays out, the reason is printed and
    // further commands are still read.
    if (server.replug(error)) {
      std::fprintf(stderr, "câble rebranché : %s\n", server.device_path().c_str());
    } else {
      std::fprintf(stderr, "câble débranché, pas de nouveau terminal : %s\n", error.c_str());
    }
    return true;
  }
  if (word == "deaf") {
    long long ms = -1;
    // Zero is accepted because it ends a deaf spell early. "deaf -5" or "deaf x" fails this test
    // and drops to the unknown-command message at the end.
    if (in >> ms && ms >= 0) {
      server.set_deaf_for(std::chrono::milliseconds(ms));
      return true;
    }
  } else if (word == "f") {
    std::uint64_t hz = 0;
    if (in >> hz) {
      server.tune(hz);
      return true;
    }
  } else if (word == "m") {
    std::string name;
    // The filter is optional. For "m lsb" the stream is already at its end, so the extraction
    // leaves the 1 in place. For "m lsb x" the failed conversion stores 0, which the range test
    // below rejects.
    int filter = 1;
    in >> name;
    in >> filter;
    if (const auto mode = mode_named(name); mode && filter >= 1 && filter <= 3) {
      server.change_mode(*mode, static_cast<std::uint8_t>(filter));
      return true;
    }
  } else if (word == "ptt" || word == "transceive" || word == "silent") {
    std::string state;
    in >> state;
    if (state == "on" || state == "off") {
      const bool on = state == "on";
      // The outer test has limited word to these three, so exactly one of the calls is made.
      if (word == "ptt") server.set_ptt(on);
      if (word == "transceive") server.set_transceive(on);
      if (word == "silent") server.set_silent(on);
      return true;
    }
  }
  // Reached by an unknown word and also by a known one whose value was refused, such as "ptt
  // maybe". The return value stays true, so a typing mistake does not stop the simulator.
  std::fprintf(stderr, "commande inconnue : %s\n", line.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  ondalink::sim::SimServer::Options options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--log") == 0) {
      options.log = stderr;
    } else if (std::strcmp(argv[i], "--echo") == 0) {
      options.echo = true;
    } else if (std::strcmp(argv[i], "--band-noise") == 0) {
      options.band_noise = true;
    } else if (std::strcmp(argv[i], "--baud") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const unsigned long baud = std::strtoul(argv[++i], &end, 10);
      // The upper bound is tested before the cast: where unsigned long has 64 bits, 4294976896
      // would otherwise be cut down to 9600 and pass as a radio speed.
      if (*end != '\0' || baud > 115200 || !ondalink::sim::SimServer::is_radio_speed(static_cast<unsigned>(baud))) {
        usage(stderr);
        return 2;
      }
      options.baud = static_cast<unsigned>(baud);
    } else if (std::strcmp(argv[i], "--link") == 0 && i + 1 < argc) {
      options.link_path = argv[++i];
    } else if (std::strcmp(argv[i], "--scope-hz") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const unsigned long hz = std::strtoul(argv[++i], &end, 10);
      // An empty argument parses as 0 and is caught by the lower bound. "-1" wraps to a huge
      // unsigned value and is caught by the upper one.
      if (*end != '\0' || hz < 1 || hz > 50) {
        usage(stderr);
        return 2;
      }
      options.scope_hz = static_cast<unsigned>(hz);
    } else if (std::strcmp(argv[i], "--faults") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const double rate = std::strtod(argv[++i], &end);
      // Written as a negated range so that "nan", which strtod accepts, is refused too:
      // comparisons with it are false.
      if (*end != '\0' || !(rate >= 0.0 && rate <= 1.0)) {
        usage(stderr);
        return 2;
      }
      options.fault_rate = rate;
    } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      char* end = nullptr;
      options.fault_seed = std::strtoull(argv[++i], &end, 10);
      if (*end != '\0') {
        usage(stderr);
        return 2;
      }
    } else if (std::strcmp(argv[i], "--schedule") == 0 && i + 1 < argc) {
      std::string error;
      auto carriers = ondalink::sim::ScheduleCarriers::load(argv[++i], error);
      if (!carriers) {
        std::fprintf(stderr, "ondalink-sim: %s\n", error.c_str());
        // A schedule that cannot be loaded exits with 1, as a failed start does; 2 is kept for a
        // wrong command line.
        return 1;
      }
      // The schedule is moved into the closure, so it lives as long as the function does and not
      // just for this loop pass.
      options.carriers_at = [carriers = std::move(*carriers)](std::int64_t utc) { return carriers.on_air_at(utc); };
    } else if (std::strcmp(argv[i], "--sound-pipe") == 0 && i + 1 < argc) {
      options.sound_pipe = argv[++i];
    } else if (std::strcmp(argv[i], "--help") == 0) {
      usage(stdout);
      return 0;
    } else {
      // An option that needs a value but comes last also ends here, because its test on i + 1
      // fails.
      usage(stderr);
      return 2;
    }
  }

  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  // Writing to a pipe whose reader has gone then fails with an error instead of killing the
  // process.
  std::signal(SIGPIPE, SIG_IGN);

  std::string error;
  const auto server = ondalink::sim::SimServer::start(options, error);
  if (!server) {
    std::fprintf(stderr, "ondalink-sim: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", server->device_path().c_str());
  // Standard output is buffered in blocks when it is a pipe, so without the flush a program
  // waiting for the device path could wait forever.
  std::fflush(stdout);

  // What the faulty line did, however the simulator ends.
  struct FaultReport {
    // The reference stays valid because the report is declared after the server and is therefore
    // destroyed before it.
    const ondalink::sim::SimServer& server;
    bool faulty;
    ~FaultReport() {
      if (faulty) std::fprintf(stderr, "faults: %s\n", server.fault_summary().c_str());
    }
  } report{*server, options.fault_rate > 0.0};

  bool input_open = true;
  std::string pending;
  while (!g_stop) {
    if (!input_open) {
      // At end of input poll would return at once on each pass, so the loop sleeps instead of
      // spinning and still checks g_stop.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    pollfd pfd{STDIN_FILENO, POLLIN, 0};
    // A signal makes poll return -1, which leads straight back to the g_stop test. A hang-up on
    // the input counts as an event, so the read below gets to see the end of input.
    if (::poll(&pfd, 1, 100) <= 0) continue;
    char chunk[256];
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n <= 0) {
      input_open = false;  // keep serving until a signal
      continue;
    }
    pending.append(chunk, static_cast<std::size_t>(n));
    // One read can bring several lines or part of one. With "ptt on\nf 71" pending, "ptt on" runs
    // and "f 71" waits for the rest.
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      // Returning from main still destroys the report, so "quit" prints the fault summary as a
      // signal does.
      if (!run_command(*server, line)) return 0;
    }
  }
  return 0;
}

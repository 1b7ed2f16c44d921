/*
 * Turns the arguments into a CommandLine that carries either an error or an action with an
 * optional data directory; it prints nothing and creates no directory. One pass over the arguments
 * stops at the first mistake and returns the result of refused(). Help and version requests are
 * only noted during the pass, so a wrong argument after them still gives an error. The help and
 * version texts are returned as strings for the caller to output.
 */
#include "main/command_line.hpp"

#include "base/version.hpp"

namespace ondalink {

namespace {

// Matched both as a whole argument and as the start of the "--data-dir=DIR" form.
constexpr std::string_view kDataDirOption = "--data-dir";

// Nothing ties this text to the parser: an option added or renamed there has to be changed here
// too, in the English half and in the French one.
constexpr std::string_view kHelpText =
    "Usage: ondalink [--data-dir DIR | --data-dir xdg]\n"
    "       ondalink --help | --version\n"
    "\n"
    "Control panel for the Icom IC-7300 transceiver on its USB serial port.\n"
    "\n"
    "Options:\n"
    "  --data-dir DIR   keep memories.db, info.txt and the default CSV backups in DIR\n"
    "                   (created when missing); without it, in the working directory\n"
    "  --data-dir xdg   the same in $XDG_DATA_HOME/ondalink, else ~/.local/share/ondalink\n"
    "                   (what the desktop menu starts); ./xdg names a directory called xdg\n"
    "  -h, --help       print this help and exit\n"
    "  --version        print the version and exit\n"
    "\n"
    "Environment:\n"
    "  XDG_DATA_HOME, HOME      where --data-dir xdg leads\n"
    "  ONDALINK_EIBI_SERVER     host[:port] to download the broadcast schedule from\n"
    "                           (default www.eibispace.de:80)\n"
    "  ONDALINK_FRAME_STATS     when not empty, frame timings go to standard error at exit\n"
    "  ONDALINK_RIGCTL_LOG      a file where every line the rigctld clients send and every\n"
    "                           answer are appended (created with mode 0600)\n"
    "  LP_NUM_THREADS           Mesa software rendering threads (0 unless set)\n"
    "  DISPLAY, WAYLAND_DISPLAY the display the window opens on\n"
    "  http_proxy, https_proxy, no_proxy  proxies for the schedule download\n"
    "\n"
    "Exit status: 0 after the window closes, 1 when the window or the data directory\n"
    "cannot be used, 2 for a wrong command line.\n"
    "\n"
    "Utilisation : ondalink [--data-dir RÉP | --data-dir xdg]\n"
    "              ondalink --help | --version\n"
    "\n"
    "Panneau de commande du transceiver Icom IC-7300 sur son port série USB.\n"
    "\n"
    "Options :\n"
    "  --data-dir RÉP   garde memories.db, info.txt et les sauvegardes CSV par défaut dans\n"
    "                   RÉP (créé s'il manque) ; sans elle, dans le répertoire courant\n"
    "  --data-dir xdg   de même dans $XDG_DATA_HOME/ondalink, sinon ~/.local/share/ondalink\n"
    "                   (ce que lance le menu du bureau) ; ./xdg désigne un répertoire xdg\n"
    "  -h, --help       affiche cette aide et quitte\n"
    "  --version        affiche la version et quitte\n"
    "\n"
    "Environnement :\n"
    "  XDG_DATA_HOME, HOME      où mène --data-dir xdg\n"
    "  ONDALINK_EIBI_SERVER     hôte[:port] d'où télécharger la grille de radiodiffusion\n"
    "                           (par défaut www.eibispace.de:80)\n"
    "  ONDALINK_FRAME_STATS     non vide : les temps des images sur la sortie d'erreur à la fin\n"
    "  ONDALINK_RIGCTL_LOG      un fichier où s'ajoutent chaque ligne des clients rigctld et\n"
    "                           chaque réponse (créé en mode 0600)\n"
    "  LP_NUM_THREADS           fils de rendu logiciel de Mesa (0 sauf réglage)\n"
    "  DISPLAY, WAYLAND_DISPLAY l'affichage où s'ouvre la fenêtre\n"
    "  http_proxy, https_proxy, no_proxy  mandataires pour le téléchargement de la grille\n"
    "\n"
    "Code de sortie : 0 après la fermeture de la fenêtre, 1 si la fenêtre ou le répertoire\n"
    "de données est inutilisable, 2 pour une ligne de commande erronée.\n";

// Starts from a new CommandLine, so a directory accepted earlier in the pass is not returned along
// with the error.
CommandLine refused(std::string message) {
  CommandLine line;
  line.error = std::move(message);
  return line;
}

}  // namespace

// The program's own name must not be among the arguments, as it would be refused like any other
// stray word.
CommandLine parse_command_line(std::span<const std::string_view> arguments) {
  CommandLine line;
  bool help = false;
  bool version = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      help = true;
    } else if (argument == "--version") {
      version = true;
    } else if (argument == kDataDirOption) {
      if (i + 1 == arguments.size()) return refused("option '--data-dir' needs a directory");
      // The next argument is taken as it stands, even if it begins with a dash, and the increment
      // keeps the loop from reading it again as an option. When the option is repeated, the last
      // directory wins.
      line.data_dir = std::string(arguments[++i]);
    } else if (argument.starts_with(kDataDirOption) && argument[kDataDirOption.size()] == '=') {
      // The bare option was handled above, so the argument is longer here and the index in the
      // test is in range. The option has 10 characters, so "--data-dir=/tmp/x" is cut from
      // position 11 and leaves "/tmp/x". A word such as "--data-directory" fails the test for '='
      // and ends up as an unknown option.
      line.data_dir = std::string(argument.substr(kDataDirOption.size() + 1));
    } else if (argument.starts_with('-')) {
      // A single "-" lands here too.
      return refused("unknown option '" + std::string(argument) + "'");
    } else {
      return refused("unexpected argument '" + std::string(argument) + "'");
    }
    // Catches an empty directory from both forms, "--data-dir=" as well as a separate empty
    // argument.
    if (line.data_dir && line.data_dir->empty()) return refused("option '--data-dir' needs a directory");
  }
  // Help wins over version in whichever order they were given. With neither, the action keeps the
  // default of CommandLine.
  if (help) {
    line.action = StartAction::PrintHelp;
  } else if (version) {
    line.action = StartAction::PrintVersion;
  }
  return line;
}

std::string help_text() { return std::string(kHelpText); }

std::string version_text() { return "ondalink " + std::string(kProgramVersion) + "\n"; }

}  // namespace ondalink

#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/channel.hpp"
#include "database/database.hpp"
#include "database/eibi_server.hpp"
#include "database/http_get.hpp"

namespace ondalink::db {

struct EibiDownloadOptions {
  HttpGetLimits limits;
  // The UTC date that picks the season's file; today's when empty.
  std::optional<std::chrono::sys_days> date;
  int busy_timeout_ms = kBusyTimeoutMs;
};

// Asks the interface to draw a new frame; must be safe to call from any thread at
// any time, also after the window has gone.
using RepaintRequest = std::function<void()>;

// Downloads the current season's schedule (the previous season's while the
// current one is not published) and replaces the eibi table with it, on a thread
// of its own with its own connection. Returns at once with the receiving end of
// the status texts; each text is followed by a repaint request, and the channel
// closes when the work is done. The thread is detached: it owns everything it uses,
// so it may outlive the caller and the receiver.
Receiver<std::string> start_eibi_download(const std::filesystem::path& file, EibiServer server,
                                          RepaintRequest repaint = {}, EibiDownloadOptions options = {});

// The body of that thread, run to its end on the calling thread.
void run_eibi_download(const std::filesystem::path& file, const EibiServer& server,
                       const Sender<std::string>& status, const RepaintRequest& repaint,
                       const EibiDownloadOptions& options);

// What a download thread runs: it reports on `status`, each text followed by `repaint`.
using DownloadWork = std::function<void(const Sender<std::string>& status, const RepaintRequest& repaint)>;

// Starts `work` on a thread that nobody joins; the reason when no thread could be had.
using ThreadStart = std::optional<std::string> (*)(std::function<void()> work);
std::optional<std::string> start_detached_thread(std::function<void()> work);

// The thread of start_eibi_download. An exception that escapes `work` ends it with
// "Erreur : téléchargement interrompu (what)."; when no thread can be started the
// only text is "Erreur : impossible de démarrer le téléchargement (reason).". The
// channel closes after either.
Receiver<std::string> start_download_thread(DownloadWork work, RepaintRequest repaint,
                                            ThreadStart start = start_detached_thread);

}  // namespace ondalink::db

#include "database/eibi_download.hpp"

#include <exception>
#include <string_view>
#include <thread>
#include <utility>

#include "database/eibi_import.hpp"
#include "database/eibi_season.hpp"
#include "database/text_encoding.hpp"

namespace ondalink::db {

namespace {

constexpr long kNotFound = 404;
constexpr std::string_view kInterrupted = "Erreur : téléchargement interrompu";
constexpr std::string_view kCannotStart = "Erreur : impossible de démarrer le téléchargement";

std::string downloading_text(const EibiSeason& season) {
  return "Téléchargement de la base EiBi (" + season.code() + ")...";
}

class StatusReporter {
 public:
  StatusReporter(const Sender<std::string>& status, const RepaintRequest& repaint)
      : status_(status), repaint_(repaint) {}

  // A text nobody is left to read is dropped, and no repaint is asked for it.
  void report(std::string text) const {
    if (status_.send(std::move(text)) && repaint_) repaint_();
  }

 private:
  const Sender<std::string>& status_;
  const RepaintRequest& repaint_;
};

// "{failure} ({reason})." or, without a reason, "{failure}.". Never throws: when
// even this text cannot be had (memory ran out) there is none, and the channel
// still closes.
void report_failure(const StatusReporter& reporter, std::string_view failure, std::string_view reason) noexcept {
  try {
    std::string text(failure);
    if (!reason.empty()) text.append(" (").append(reason).append(")");
    reporter.report(text + ".");
  } catch (...) {
  }
}

std::chrono::sys_days today_utc() {
  return std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
}

void import_body(const std::filesystem::path& file, std::string body, const StatusReporter& reporter,
                 const EibiDownloadOptions& options) {
  reporter.report("Importation dans SQLite (Transaction)...");
  const std::string text = decode_schedule_text(std::move(body));
  const std::vector<ScheduleRow> rows = parse_schedule(text);
  if (rows.empty()) {
    // A page from a captive portal or an error page is no schedule: keep the one we have.
    reporter.report("Erreur lors de la lecture des données réseau.");
    return;
  }
  const ScheduleReplacement replaced = replace_schedule(file, rows, options.busy_timeout_ms);
  if (replaced.ok()) {
    reporter.report("Succès ! " + std::to_string(replaced.stored) + " stations enregistrées.");
    return;
  }
  switch (*replaced.failed_step) {
    case ReplaceStep::Open: reporter.report("Erreur : memories.db verrouillé."); return;
    case ReplaceStep::Begin: reporter.report("Erreur de transaction SQLite."); return;
    case ReplaceStep::Commit: reporter.report("Erreur lors du commit final."); return;
  }
}

}  // namespace

void run_eibi_download(const std::filesystem::path& file, const EibiServer& server,
                       const Sender<std::string>& status, const RepaintRequest& repaint,
                       const EibiDownloadOptions& options) {
  const StatusReporter reporter(status, repaint);
  EibiSeason season = season_on(options.date.value_or(today_utc()));
  reporter.report(downloading_text(season));
  HttpGetResult response = http_get(server.url(season.file_path()), options.limits);
  if (response.outcome == HttpGetResult::Outcome::TransferFailed && response.status == kNotFound) {
    // The new season's file appears some days after the season has begun.
    season = season.previous();
    reporter.report(downloading_text(season));
    response = http_get(server.url(season.file_path()), options.limits);
  }
  switch (response.outcome) {
    case HttpGetResult::Outcome::Ok: import_body(file, std::move(response.body), reporter, options); return;
    case HttpGetResult::Outcome::TransferFailed: reporter.report("Erreur réseau : " + response.error); return;
    case HttpGetResult::Outcome::BodyNotKept:
      reporter.report("Erreur lors de la lecture des données réseau.");
      return;
  }
}

std::optional<std::string> start_detached_thread(std::function<void()> work) {
  try {
    std::thread(std::move(work)).detach();
    return std::nullopt;
  } catch (const std::exception& error) {
    return error.what();
  }
}

Receiver<std::string> start_download_thread(DownloadWork work, RepaintRequest repaint, ThreadStart start) {
  auto [status, receiver] = make_channel<std::string>();
  // The thread gets copies: when it cannot start they are gone with its closure,
  // and the failure is still reported on these.
  const auto failed = start([status = status, repaint, work = std::move(work)] {
    try {
      work(status, repaint);
    } catch (const std::exception& error) {
      report_failure(StatusReporter(status, repaint), kInterrupted, error.what());
    } catch (...) {
      report_failure(StatusReporter(status, repaint), kInterrupted, {});
    }
  });
  if (failed) report_failure(StatusReporter(status, repaint), kCannotStart, *failed);
  return std::move(receiver);
}

Receiver<std::string> start_eibi_download(const std::filesystem::path& file, EibiServer server,
                                          RepaintRequest repaint, EibiDownloadOptions options) {
  return start_download_thread(
      [file, server = std::move(server), options = std::move(options)](const Sender<std::string>& status,
                                                                       const RepaintRequest& repaint_request) {
        run_eibi_download(file, server, status, repaint_request, options);
      },
      std::move(repaint));
}

}  // namespace ondalink::db

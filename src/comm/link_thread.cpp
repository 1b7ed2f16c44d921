// The worker's thread: LinkThread is declared beside LinkWorker, whose users take both.
#include "comm/link_worker.hpp"

#include <pthread.h>

#include <exception>
#include <utility>

namespace ondalink {

LinkThread::LinkThread(LinkEndpoints endpoints, LinkTiming timing)
    : finished_(std::make_shared<std::atomic<bool>>(false)),
      worker_(std::make_shared<LinkWorker>(std::move(endpoints), timing)),
      thread_([finished = finished_, worker = worker_] {
        // Named for whoever looks at the process's threads (top -H, /proc).
        pthread_setname_np(pthread_self(), "ondalink-link");
        // Nothing may escape the thread: the interface learns of the end as of a lost line.
        try {
          worker->run();
        } catch (const std::exception& e) {
          worker->report_failure(e.what());
        } catch (...) {
          worker->report_failure("erreur interne");
        }
        finished->store(true);
      }) {}

LinkThread::~LinkThread() {
  // The stop flag has been raised; the worker is told to look at it now.
  worker_->wake();
  if (thread_.joinable()) thread_.join();
}

}  // namespace ondalink

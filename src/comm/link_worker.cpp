#include "comm/link_worker.hpp"

#include <string>
#include <utility>
#include <variant>

namespace ondalink {

LinkWorker::LinkWorker(LinkEndpoints endpoints, LinkTiming timing)
    : io_(std::move(endpoints)), timing_(timing) {
  const auto start = Clock::now();
  meter_time_ = status_time_ = rotation_time_ = start;
}

void LinkWorker::run() {
  for (;;) {
    if (io_.stop->load()) {
      finish();
      return;
    }
    take_commands();
    write_due_polls(Clock::now());
    if (!read_port()) return;
    decode_frames();
    pause_for_commands();
  }
}

void LinkWorker::collect_commands() {
  while (auto command = io_.commands.try_receive()) queue_.push(std::move(*command));
}

void LinkWorker::take_commands() {
  for (;;) {
    // Collected again before every write, so that an unkey sent while the last
    // command's pause ran is the very next frame on the line.
    collect_commands();
    auto command = queue_.pop();
    if (!command) return;
    if (std::holds_alternative<cmd::Disconnect>(*command)) {
      disconnect_taken_ = true;
      return;
    }
    write_command(*command);
  }
}

void LinkWorker::finish() {
  collect_commands();
  while (auto command = queue_.pop()) {
    if (std::holds_alternative<cmd::Disconnect>(*command)) return;
    // Once the interface has said goodbye, only an unkey may still reach the radio.
    if (disconnect_taken_ && !is_unkey(*command)) continue;
    write_command(*command);
    collect_commands();
  }
}

void LinkWorker::write_command(const RadioCommand& command) {
  if (const auto frame = civ::command_frame(command, last_filter_)) write(*frame);
  if (const auto* mode = std::get_if<cmd::SetMode>(&command)) last_filter_ = mode->filter;
  if (const auto* data = std::get_if<cmd::SetDataMode>(&command)) remembered_data_ = data->on;
  if (const auto* ptt = std::get_if<cmd::SetPtt>(&command)) transmitting_ = ptt->on;
  std::this_thread::sleep_for(timing_.after_command);
}

void LinkWorker::pause_for_commands() {
  if (!queue_.empty()) {
    std::this_thread::sleep_for(timing_.cycle_pause);
    return;
  }
  if (auto command = io_.commands.receive_for(timing_.cycle_pause)) queue_.push(std::move(*command));
}

void LinkWorker::write_due_polls(Clock::time_point now) {
  const bool meter_due = now - meter_time_ >= timing_.meter_interval;
  const bool status_due = now - status_time_ >= timing_.status_interval;
  if (transmitting_) {
    if (meter_due) {
      write(civ::poll_frame(kTransmitMeterRotation[transmit_meter_index_]));
      transmit_meter_index_ = (transmit_meter_index_ + 1) % kTransmitMeterRotation.size();
      meter_time_ = now;
    }
    if (status_due) {
      write(civ::poll_frame(civ::Poll::TransmitStatus));
      status_time_ = now;
    }
    return;
  }
  if (meter_due) {
    write(civ::poll_frame(civ::Poll::SMeter));
    meter_time_ = now;
  }
  if (status_due) {
    write(civ::poll_frame(civ::Poll::TransmitStatus));
    status_time_ = now;
  }
  if (now - rotation_time_ >= timing_.rotation_interval) {
    write(civ::poll_frame(kReceiveRotation[rotation_index_]));
    rotation_index_ = (rotation_index_ + 1) % kReceiveRotation.size();
    rotation_time_ = now;
  }
}

bool LinkWorker::read_port() {
  const auto result = io_.port->read(read_buffer_, timing_.read_timeout);
  switch (result.status) {
    case SerialPort::ReadStatus::Data:
      assembler_.append(std::span(read_buffer_.data(), result.count));
      return true;
    case SerialPort::ReadStatus::Timeout:
      return true;
    case SerialPort::ReadStatus::Error:
      emit(evt::LinkLost{"Liaison série perdue : " + result.error});
      return false;
  }
  return true;
}

void LinkWorker::decode_frames() {
  while (auto frame = assembler_.next_frame()) {
    auto event = civ::parse_frame(*frame, remembered_data_);
    if (!event) continue;
    if (const auto* transmitting = std::get_if<evt::Transmitting>(&*event)) transmitting_ = transmitting->on;
    emit(std::move(*event));
  }
}

void LinkWorker::report_failure(const std::string& reason) {
  try {
    emit(evt::LinkLost{"Liaison série perdue : " + reason});
  } catch (...) {
    // Not even that could be said: the closed channel tells the interface the rest.
  }
}

void LinkWorker::write(std::span<const std::uint8_t> bytes) {
  // A failed write is not reported: the next poll or the read tells what the line is doing.
  io_.port->write_all(bytes);
}

void LinkWorker::emit(RadioEvent event) {
  io_.events.send(std::move(event));
  if (io_.repaint) io_.repaint();
}

LinkThread::LinkThread(LinkEndpoints endpoints, LinkTiming timing)
    : finished_(std::make_shared<std::atomic<bool>>(false)),
      thread_([finished = finished_, worker = std::make_shared<LinkWorker>(std::move(endpoints), timing)] {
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
  if (thread_.joinable()) thread_.join();
}

}  // namespace ondalink

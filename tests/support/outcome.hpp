#pragma once

#include <string>
#include <utility>
#include <variant>

namespace ondalink::test_support {

struct Failure {
  std::string message;
  bool program_missing = false;  // the executable to start was not found
};

// Either a value or the reason it could not be made; the helpers report errors
// this way so tests decide between failing and skipping.
template <class T>
class Outcome {
 public:
  Outcome(T value) : state_(std::move(value)) {}
  Outcome(Failure failure) : state_(std::move(failure)) {}

  explicit operator bool() const { return std::holds_alternative<T>(state_); }
  T& operator*() { return std::get<T>(state_); }
  T* operator->() { return &std::get<T>(state_); }
  const Failure& error() const { return std::get<Failure>(state_); }

 private:
  std::variant<T, Failure> state_;
};

}  // namespace ondalink::test_support

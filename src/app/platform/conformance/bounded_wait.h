#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace ekyc::conformance {

// A camera call that did not finish within its bound.
class TimedOut : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Runs the event loop until the condition holds or the bound passes.
bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 10000);
void pumpFor(int milliseconds);

namespace detail {
template <class T>
struct Outcome {
  std::optional<T> value;
  std::exception_ptr error;
  bool done = false;
};
struct Nothing {};
}  // namespace detail

// Runs the event loop until the task ends (its value, or its error rethrown), at most
// `timeoutMs`: then throws TimedOut, and the task runs on by itself (a camera that hangs
// must not hang its tester).
template <class T>
T awaitBounded(QCoro::Task<T> task, int timeoutMs, const char* what) {
  using Stored = std::conditional_t<std::is_void_v<T>, detail::Nothing, T>;
  auto outcome = std::make_shared<detail::Outcome<Stored>>();
  auto settling = [](QCoro::Task<T> inner, std::shared_ptr<detail::Outcome<Stored>> out) -> QCoro::Task<> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(inner);
        out->value.emplace();
      } else {
        out->value.emplace(co_await std::move(inner));
      }
    } catch (...) {
      out->error = std::current_exception();
    }
    out->done = true;
  }(std::move(task), outcome);
  if (!pumpUntil([&] { return outcome->done; }, timeoutMs)) {
    throw TimedOut(std::string(what) + " did not finish within " + std::to_string(timeoutMs) + " ms");
  }
  if (outcome->error) std::rethrow_exception(outcome->error);
  if constexpr (!std::is_void_v<T>) return std::move(*outcome->value);
}

}  // namespace ekyc::conformance

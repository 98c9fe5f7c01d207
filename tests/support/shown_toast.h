#pragma once

#include <QString>

#include <ostream>

namespace ekyc::testing {

// A toast as the applicant saw it.
struct ShownToast {
  QString message;
  bool error;
  bool operator==(const ShownToast&) const = default;
};

inline void PrintTo(const ShownToast& toast, std::ostream* os) {
  *os << (toast.error ? "error:" : "plain:") << toast.message.toStdString();
}

}  // namespace ekyc::testing

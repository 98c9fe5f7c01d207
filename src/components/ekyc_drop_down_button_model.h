#pragma once

#include <QMetaType>
#include <QString>

namespace ekyc {

// One entry of a drop-down: `index` is what the selector reports back, `value` the code.
struct EKycDropDownButtonModel {
  Q_GADGET
  Q_PROPERTY(int index MEMBER index)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString value MEMBER value)

 public:
  int index = 0;
  QString title;
  QString value;

  bool operator==(const EKycDropDownButtonModel&) const = default;
};

}  // namespace ekyc

Q_DECLARE_METATYPE(ekyc::EKycDropDownButtonModel)

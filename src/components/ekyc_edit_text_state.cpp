#include "ekyc_edit_text_state.h"

namespace ekyc {

void EKycEditTextState::componentComplete() {
  _text = _initialText;
  _shownError = _initialError;
  emit viewChanged();
}

void EKycEditTextState::setSubTitle(const QString& subTitle) {
  if (_subTitle == subTitle) return;
  _subTitle = subTitle;
  emit viewChanged();
}

void EKycEditTextState::setFocused(bool focused) {
  if (_focused == focused) return;
  _focused = focused;
  emit viewChanged();
  if (!focused) emit focusLost();
}

void EKycEditTextState::edited(const QString& text) {
  _text = text;
  _shownError.clear();
  emit viewChanged();
  emit textChangedByUser(text);
}

}  // namespace ekyc

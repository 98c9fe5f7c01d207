#include "fee_detail_modal_notifier.h"

namespace ekyc {

void FeeDetailModalNotifier::initLstFeeDetailModel() {
  auto row = [](qint64 index, const char* description, const char* fee, const char* example) {
    FeeDetailModel model;
    model.index = index;
    model.packageNameDescription = QString::fromUtf8(description);
    model.fee = QString::fromUtf8(fee);
    model.example = QString::fromUtf8(example);
    return model;
  };
  _lstFeeDetailModel = {
      row(1, "7-9 ký tự", "12-300 triệu", "Miễn phí số ngày sinh\n12121996\n2828282\n666555666"),
      row(2, "10- 12 ký tự", "0-180 triệu", "Miễn phí số điện thoại\n0908080866\n28282828282\n996666666688"),
      row(3, "13-15 ký tự", "0-120 triệu", "3333888333888\n66668888666888\n999999123456789"),
      row(4, "3- 6 ký tự", "50-300 tr", "668, 7779, 88688"),
  };
  notifyListeners();
}

QVariantList FeeDetailModalNotifier::rows() const {
  QVariantList rows;
  for (const auto& model : _lstFeeDetailModel) {
    rows << QVariantMap{{QStringLiteral("index"), model.index},
                        {QStringLiteral("packageNameDescription"), model.packageNameDescription},
                        {QStringLiteral("fee"), model.fee},
                        {QStringLiteral("exampleLines"), model.example.split(QLatin1Char('\n'))},
                        {QStringLiteral("striped"), model.index % 2 == 0}};
  }
  return rows;
}

}  // namespace ekyc

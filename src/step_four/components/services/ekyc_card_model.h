#pragma once

#include "../../../apis/models/json_fields.h"
#include "../../../apis/models/response/ekyc_card.h"

#include <QString>
#include <QVariantMap>

#include <vector>

namespace ekyc {

// One card on the service screen: its place in the offer and what the screen shows of it.
struct EKycCardModel {
  int index = 0;
  QString cardName;
  json_fields::Json cardDescription;
  QString cardImage;
  QString cardType;
  EKycCard card;

  static EKycCardModel of(int index, const EKycCard& card);
  json_fields::Json toJson() const;
  // What the card views bind to: the picture's address and the feature groups.
  QVariantMap toVariant(const QString& baseUrl) const;
};

// The list as the screen builds it on every build, in the offer's order.
std::vector<EKycCardModel> cardModelsOf(const std::vector<EKycCard>& cards);

// The card picture: a public path on the backend, loaded without the flow's headers.
QString cardImageUrl(const QString& baseUrl, const QString& fileName);

}  // namespace ekyc

#include "ekyc_card_model.h"

#include <QUrl>
#include <QVariantList>

namespace ekyc {

EKycCardModel EKycCardModel::of(int index, const EKycCard& card) {
  EKycCardModel model;
  model.index = index;
  model.cardName = card.title.value_or(QString());
  model.cardDescription = card.description.value_or(json_fields::Json::array());
  model.cardImage = card.urlImg.value_or(QString());
  model.cardType = card.cardType.value_or(QString());
  model.card = card;
  return model;
}

json_fields::Json EKycCardModel::toJson() const {
  json_fields::Json json;
  json["index"] = index;
  json["cardName"] = cardName.toStdString();
  json["cardDescription"] = cardDescription;
  json["cardImage"] = cardImage.toStdString();
  json["cardType"] = cardType.toStdString();
  return json;
}

QVariantMap EKycCardModel::toVariant(const QString& baseUrl) const {
  QVariantList groups;
  for (const DescriptionNew& group : card.descriptionNew) {
    groups << QVariantMap{{QStringLiteral("title"), group.title}, {QStringLiteral("content"), group.content}};
  }
  return {{QStringLiteral("index"), index},
          {QStringLiteral("cardName"), cardName},
          {QStringLiteral("cardType"), cardType},
          {QStringLiteral("imageUrl"), cardImageUrl(baseUrl, cardImage)},
          {QStringLiteral("groups"), groups}};
}

std::vector<EKycCardModel> cardModelsOf(const std::vector<EKycCard>& cards) {
  std::vector<EKycCardModel> models;
  models.reserve(cards.size());
  for (size_t index = 0; index < cards.size(); ++index) models.push_back(EKycCardModel::of(static_cast<int>(index), cards[index]));
  return models;
}

QString cardImageUrl(const QString& baseUrl, const QString& fileName) {
  // The name comes from the backend's reply: encoded, so it stays one query value.
  return baseUrl + QStringLiteral("user-api/lead-auth/public/api/card/images?fileName=") +
         QString::fromLatin1(QUrl::toPercentEncoding(fileName));
}

}  // namespace ekyc

#pragma once

#include "../json_fields.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ekyc {

// One feature group of a card: its heading and bullet lines.
struct DescriptionNew : json_fields::JsonRecord<DescriptionNew> {
  QStringList content;
  QString title;

  static auto fields() {
    using namespace json_fields;
    return std::tuple{textList("content", &DescriptionNew::content), text("title", &DescriptionNew::title)};
  }
  // Written title first.
  json_fields::Json toJson() const {
    using namespace json_fields;
    return writeFields(
        *this, std::tuple{text("title", &DescriptionNew::title), textList("content", &DescriptionNew::content)});
  }
};

// One card type on offer. The backend is known to send odd kinds in the text members, so a
// member of the wrong kind after "descriptionNew" ends the reading of this card only: the
// members read before it keep their values, it and the later ones have none.
struct EKycCard : json_fields::JsonRecord<EKycCard> {
  std::vector<DescriptionNew> descriptionNew;
  std::optional<QString> cardType;  // sent back as "cardRegister"
  std::optional<QString> title;
  std::optional<QString> subTitle;
  std::optional<QString> urlImg;  // file name of the card picture
  std::optional<json_fields::Json> description;
  std::optional<QString> subTitleNewCard;
  std::optional<QString> descriptionInfoCard;
  std::optional<QString> subTitleInfoCard;
  std::optional<QString> instructionLink;

  static auto fields() {
    using namespace json_fields;
    using R = EKycCard;
    return std::tuple{list("descriptionNew", &R::descriptionNew),
                      text("cardType", &R::cardType),
                      text("title", &R::title),
                      text("subTitle", &R::subTitle),
                      text("urlImg", &R::urlImg),
                      anyList("description", &R::description),
                      text("subTitleNewCard", &R::subTitleNewCard),
                      text("descriptionInfoCard", &R::descriptionInfoCard),
                      text("subTitleInfoCard", &R::subTitleInfoCard),
                      text("instructionLink", &R::instructionLink)};
  }
  static EKycCard fromJson(const json_fields::Json& json) {
    EKycCard card;
    json_fields::readFieldsUntilFault(json, card, fields());
    return card;
  }
};

}  // namespace ekyc

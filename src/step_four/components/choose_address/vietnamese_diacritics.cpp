#include "vietnamese_diacritics.h"

#include <QHash>

namespace ekyc {
namespace {

// Each group of precomposed letters with the base letter it stands for.
struct LetterGroup {
  const char* letters;  // UTF-8
  char base;
};

constexpr LetterGroup kGroups[] = {
    {"àáạảãâầấậẩẫăằắặẳẵ", 'a'}, {"ÀÁẠẢÃÂẦẤẬẨẪĂẰẮẶẲẴ", 'A'},
    {"èéẹẻẽêềếệểễ", 'e'},       {"ÈÉẸẺẼÊỀẾỆỂỄ", 'E'},
    {"òóọỏõôồốộổỗơờớợởỡ", 'o'}, {"ÒÓỌỎÕÔỒỐỘỔỖƠỜỚỢỞỠ", 'O'},
    {"ùúụủũưừứựửữ", 'u'},       {"ÙÚỤỦŨƯỪỨỰỬỮ", 'U'},
    {"ìíịỉĩ", 'i'},             {"ÌÍỊỈĨ", 'I'},
    {"đ", 'd'},                 {"Đ", 'D'},
    {"ỳýỵỷỹ", 'y'},             {"ỲÝỴỶỸ", 'Y'},
};

const QHash<QChar, QChar>& baseLetters() {
  static const QHash<QChar, QChar> table = [] {
    QHash<QChar, QChar> map;
    for (const auto& group : kGroups) {
      // Every listed letter lies in the Basic Multilingual Plane: one UTF-16 unit each.
      for (const QChar letter : QString::fromUtf8(group.letters)) map.insert(letter, QChar::fromLatin1(group.base));
    }
    return map;
  }();
  return table;
}

}  // namespace

QString removeVietnameseDiacritics(const QString& text) {
  const auto& table = baseLetters();
  QString result = text;
  for (QChar& character : result) {
    const auto found = table.constFind(character);
    if (found != table.constEnd()) character = *found;
  }
  return result;
}

}  // namespace ekyc

#pragma once

#include <QString>

namespace ekyc {

// Replaces each precomposed Vietnamese letter (à, Ầ, ơ, đ, ỹ, ...) with its base letter and
// keeps every other character, including separate combining marks.
QString removeVietnameseDiacritics(const QString& text);

}  // namespace ekyc

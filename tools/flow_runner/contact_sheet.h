#pragma once

#include <QString>

#include <vector>

namespace ekyc::flow {

struct SheetPicture {
  QString name;
  QString path;
};

// One PNG with every picture scaled into a grid, in order, each with its number and name
// under it and `title` on top. A picture that cannot be read keeps its cell with a note.
bool writeContactSheet(const std::vector<SheetPicture>& pictures, const QString& title, const QString& path,
                       QString* error);

}  // namespace ekyc::flow

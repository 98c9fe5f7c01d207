#include "contact_sheet.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace ekyc::flow {
namespace {

constexpr int kColumns = 5;
constexpr int kThumbWidth = 195;   // half of the 390-point phone screen
constexpr int kThumbHeight = 422;  // half of 844
constexpr int kLabelHeight = 40;
constexpr int kGap = 12;
constexpr int kTitleHeight = 44;

}  // namespace

bool writeContactSheet(const std::vector<SheetPicture>& pictures, const QString& title, const QString& path,
                       QString* error) {
  const int count = std::max<int>(1, static_cast<int>(pictures.size()));
  const int columns = std::min(kColumns, count);
  const int rows = (count + columns - 1) / columns;
  const int cellWidth = kThumbWidth + kGap;
  const int cellHeight = kThumbHeight + kLabelHeight + kGap;
  QImage sheet(kGap + columns * cellWidth, kTitleHeight + kGap + rows * cellHeight, QImage::Format_RGB32);
  sheet.fill(QColor(0xEE, 0xEF, 0xF2));

  QPainter painter(&sheet);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont titleFont = painter.font();
  titleFont.setPixelSize(20);
  titleFont.setBold(true);
  painter.setFont(titleFont);
  painter.setPen(QColor(0x22, 0x22, 0x22));
  painter.drawText(QRect(kGap, 0, sheet.width() - 2 * kGap, kTitleHeight), Qt::AlignVCenter | Qt::AlignLeft, title);

  QFont labelFont = painter.font();
  labelFont.setPixelSize(12);
  labelFont.setBold(false);
  painter.setFont(labelFont);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const int column = static_cast<int>(i) % columns;
    const int row = static_cast<int>(i) / columns;
    const QRect cell(kGap + column * cellWidth, kTitleHeight + kGap + row * cellHeight, kThumbWidth, kThumbHeight);
    painter.fillRect(cell, Qt::white);
    const QImage picture(pictures[i].path);
    if (picture.isNull()) {
      painter.drawText(cell, Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("(no picture)"));
    } else {
      const QImage scaled = picture.scaled(cell.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
      painter.drawImage(cell.topLeft() + QPoint((cell.width() - scaled.width()) / 2, 0), scaled);
    }
    painter.setPen(QColor(0xBB, 0xBB, 0xBB));
    painter.drawRect(cell.adjusted(0, 0, -1, -1));
    painter.setPen(QColor(0x22, 0x22, 0x22));
    const QRect label(cell.left(), cell.bottom() + 4, cell.width(), kLabelHeight - 4);
    painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere,
                     QStringLiteral("%1. %2").arg(i + 1).arg(pictures[i].name));
  }
  painter.end();

  QDir().mkpath(QFileInfo(path).absolutePath());
  if (!sheet.save(path, "PNG")) {
    if (error) *error = QStringLiteral("cannot write the contact sheet ") + path;
    return false;
  }
  return true;
}

}  // namespace ekyc::flow

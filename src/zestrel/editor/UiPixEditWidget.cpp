#include "editor/UiPixEditWidget.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>

#include "editor/CoverShotWidget.h"
#include "foundation/SitePicture.h"
#include "server/reports/ReportService.h"
#include "widgets/UiConfirmDialog.h"

namespace {
// Pictures narrower or lower than these, once fitted, cannot hold the
// smallest crop frame.
constexpr int kMinFittedWidth = 120;
constexpr int kMinFittedHeight = 75;
}  // namespace

UiPixEditWidget::UiPixEditWidget(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  picture_label_ = new QLabel(this);
  picture_label_->setFixedSize(kBoxWidth, kBoxHeight);
  picture_label_->setAlignment(Qt::AlignCenter);
  layout->addWidget(picture_label_);
  mask_ = new CoverShotWidget(picture_label_);
  mask_->show();
  connect(mask_, &CoverShotWidget::sigUpdateResult, this, &UiPixEditWidget::sigUpdateResult);
  setFixedSize(kBoxWidth, kBoxHeight);
}

UiPixEditWidget::~UiPixEditWidget() = default;

bool UiPixEditWidget::LoadPicture(const QString& path) {
  const bool known_type = path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ||
                          path.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) ||
                          path.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive);
  if (!known_type) {
    ReportService::GetInstance()->AddRecord("uploadtool_pic_file_type_tip_show", "");
    // Shown over the whole picture area.
    QWidget* area = parentWidget() && parentWidget()->parentWidget()
                        ? parentWidget()->parentWidget()
                        : this;
    Refuse(area, tr("please upload .png .jpg or .gif picture"));
    return false;
  }
  // A size the file system cannot tell counts as 0; the load decides then.
  if (QFileInfo(path).size() > kMaxFileBytes) {
    ReportService::GetInstance()->AddRecord("uploadtool_pic_file_size_tip_show", "");
    Refuse(this, tr("the pic too big, please select another one smaller than 5MB"));
    return false;
  }
  // Only the three accepted kinds are decoded, each by its own reader: the
  // first bytes say which, so that no other image decoder is ever asked to
  // make sense of the file.
  QByteArray format;
  {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) format = SitePicture::SniffFormat(file.read(8));
  }
  if (format.isEmpty()) {
    Refuse(this, tr("load pix failed, pls re-select"));
    return false;
  }
  // A picture is refused as too big by the size its header declares, before
  // a pixel of it is decoded: a small file can declare a huge picture.
  QImageReader reader(path, format);
  reader.setDecideFormatFromContent(false);
  const QSize declared = reader.size();
  if (declared.isValid() &&
      static_cast<qint64>(declared.width()) * declared.height() > kMaxPixels) {
    ReportService::GetInstance()->AddRecord("uploadtool_pic_file_size_tip_show", "");
    Refuse(this, tr("the pic too big, please select another one smaller than 5MB"));
    return false;
  }
  QPixmap picture;
  if (!picture.load(path, format.constData()) || picture.isNull()) {
    Refuse(this, tr("load pix failed, pls re-select"));
    return false;
  }
  const qint64 picture_width = picture.width();
  const qint64 picture_height = picture.height();
  if ((picture_width >= kBoxWidth && picture_height < 100) ||
      (picture_width < 160 && picture_height >= kBoxHeight)) {
    Refuse(this, tr("the picture too long or too wide, pls re-select"));
    return false;
  }
  int width = kBoxWidth;
  int height = kBoxHeight;
  if (picture_height * kBoxWidth < picture_width * kBoxHeight) {
    height = static_cast<int>(picture_height * static_cast<double>(kBoxWidth) / picture_width);
    if (height < kMinFittedHeight) {
      Refuse(this, tr("the picture is too wide"));
      return false;
    }
  } else {
    width = static_cast<int>(picture_width * static_cast<double>(kBoxHeight) / picture_height);
    if (width < kMinFittedWidth) {
      Refuse(this, tr("the picture is too long"));
      return false;
    }
  }
  mask_->SetImageRect(QRect((kBoxWidth - width) / 2, (kBoxHeight - height) / 2, width, height));
  // Exactly the fitted size: the fitting above already kept the proportions,
  // and a picture a pixel short of its place would clip covers cut at its
  // right or bottom edge.
  displayed_ = picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  picture_label_->setPixmap(displayed_);
  emit sigUpdateResult();
  return true;
}

QPixmap UiPixEditWidget::GetResult() const {
  if (displayed_.isNull()) return QPixmap();
  return displayed_.copy(mask_->GetCutRect());
}

void UiPixEditWidget::Clear() {
  displayed_ = QPixmap();
  picture_label_->clear();
}

void UiPixEditWidget::Refuse(QWidget* parent, const QString& text) {
  auto* dialog = new UiConfirmDialog(parent);
  dialog->SetText(text);
  dialog->ShowDialog();
}

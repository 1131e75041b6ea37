#include "editor/UiTemplateDialog.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStringList>

#include <algorithm>

#include "foundation/ArchiveStore.h"
#include "widgets/ElideText.h"
#include "widgets/PlainToolTip.h"
#include "widgets/RoundedShapes.h"

namespace {
constexpr int kTileWidth = 58;
constexpr int kTileHeight = 72;
// Inside the tile's padding (11 px left and right, 19 top and 17 bottom):
// two lines of 18 px, 36 px wide.
constexpr int kTileTextWidth = kTileWidth - 22;
constexpr int kTileLines = 2;
const char kTilePadding[] =
    "border:none;background-repeat:no-repeat;color:#ffffff;font-size:12px;padding-left:11px;"
    "padding-right:11px;padding-top:19px;padding-bottom:17px;}";

// Three tiles a row, 82 px apart. The pop-up grows by a row for every three
// templates: capped at two rows, the seventh template on could not be
// chosen (its tile lay below the pop-up's edge).
QSize SizeFor(std::size_t count) {
  if (count <= 1) return QSize(100, 115);
  if (count == 2) return QSize(170, 115);
  const int rows = static_cast<int>((count + 2) / 3);
  return QSize(238, 115 + 82 * (rows - 1));
}
}  // namespace

UiTemplateDialog::UiTemplateDialog(QWidget* parent) : QFrame(parent) {
  setWindowModality(Qt::WindowModal);
  setAttribute(Qt::WA_TranslucentBackground);
  setStyleSheet(QStringLiteral("QFrame{border-radius:4px;}"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_QuitOnClose, false);

  templates_ = ArchiveStore::GetInstance()->GetTemplateList();
  setFixedSize(SizeFor(templates_.size()));

  if (templates_.empty()) {
    auto* empty = new QLabel(this);
    empty->setGeometry(20, 25, kTileWidth, kTileHeight);
    empty->setStyleSheet(QStringLiteral("QLabel{background-image:url(:/ID_NO_TEMPLATE);") +
                         QLatin1String(kTilePadding));
    return;
  }
  for (std::size_t i = 0; i < templates_.size(); ++i) {
    const QRect tile(20 + 68 * static_cast<int>(i % 3), 25 + 82 * static_cast<int>(i / 3),
                     kTileWidth, kTileHeight);
    const QString name = QString::fromStdString(templates_[i].name);
    auto* label = new QLabel(this);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    label->setGeometry(tile);
    label->setFixedSize(kTileWidth, kTileHeight);
    label->setStyleSheet(QStringLiteral("QLabel{background-image:url(:/ID_MOBAN_BUTTON);") +
                         QLatin1String(kTilePadding));
    // The name in the tile's two lines, broken inside a word too long for
    // one and cut with an ellipsis after the second (the tool tip has it
    // whole); the user's text, escaped inside the paragraph.
    QStringList lines = ElideLines(label, name, kTileTextWidth, kTileLines).split(QLatin1Char('\n'));
    for (QString& line : lines) line = line.toHtmlEscaped();
    label->setText(QStringLiteral("<p style = 'line-height:18px'>") +
                   lines.join(QLatin1String("<br>")) + QStringLiteral("</p>"));
    auto* button = new QPushButton(this);
    button->setGeometry(tile);
    button->setStyleSheet(QStringLiteral(
        "QPushButton{background:transparent;border:none;}"
        "QToolTip{border:1px solid #ccd0d7;border-radius:2px;background:white;font-size:12px}"));
    button->setToolTip(PlainToolTip(name));
    buttons_.push_back(button);
    connect(button, &QPushButton::clicked, this, &UiTemplateDialog::sltTemplateBtnClicked);
  }
}

UiTemplateDialog::~UiTemplateDialog() = default;

std::vector<QLabel*> UiTemplateDialog::TileLabels() const {
  const QList<QLabel*> labels = findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
  return std::vector<QLabel*>(labels.begin(), labels.end());
}

void UiTemplateDialog::sltClose() {}

void UiTemplateDialog::sltTemplateBtnClicked() {
  auto it = std::find(buttons_.begin(), buttons_.end(), sender());
  if (it == buttons_.end()) return;
  emit sigTemplateSelected(templates_[static_cast<std::size_t>(it - buttons_.begin())].tid);
}

void UiTemplateDialog::paintEvent(QPaintEvent* event) {
  const int w = width();
  const int h = height();
  PaintShadowedFrame(this, QRect(5, 9, w - 10, h - 10), QColor(0xcc, 0xd0, 0xd7), {12, 9, 6, 3, 0});
  // The arrow that points at the "use template" button.
  QPainter painter(this);
  painter.drawPixmap(QRect(w / 2 - 7, 0, 15, 10), QPixmap(QStringLiteral(":/ID_ANGLE_UP")));
}

// Pictures of the slim scroll bar, the list view without shadow, the
// delegate without focus frame, the plain tag row and the submission
// result dialog.
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "Screens.h"
#include "editor/UiEditFinishedDialog.h"
#include "editor/UiLabelPutWidget.h"
#include "widgets/NoFocusDelegate.h"
#include "widgets/UiNoShadowView.h"
#include "widgets/UiScrollBar.h"

namespace {

QString Zh(const char* utf8) { return QString::fromUtf8(utf8); }

// Gives `widget` a white background of its own (not passed to its children).
void PaintWhite(QWidget* widget) {
  widget->setObjectName(QStringLiteral("white"));
  widget->setStyleSheet(QStringLiteral("QWidget#white{background:#ffffff;}"));
  widget->setAttribute(Qt::WA_StyledBackground);
}

QWidget* WhiteWindow(int width, int height) {
  auto* window = new QWidget;
  window->setFixedSize(width, height);
  PaintWhite(window);
  return window;
}

// A list of archive titles as the pictured views show them.
QStandardItemModel* Titles(QObject* parent) {
  auto* model = new QStandardItemModel(parent);
  for (const char* title : {"周末骑行记录：沿着海岸线一路向南", "夏日摄影大赛参赛作品", "新人投稿计划·第一期",
                            "翻唱：夜空中最亮的星", "游戏实况 <i>第三关</i>", "城市夜景延时摄影"}) {
    model->appendRow(new QStandardItem(Zh(title)));
  }
  return model;
}

Screen finished_success("edit_finished_dialog", [] { return new UiEditFinishedDialog; });

Screen finished_failed("edit_finished_dialog_failed", [] {
  auto* dialog = new UiEditFinishedDialog;
  dialog->SetResult(false);
  return dialog;
});

Screen tag_row("label_put_widget", [] {
  QWidget* window = WhiteWindow(520, 50);
  auto* row = new UiLabelPutWidget(window);
  row->setGeometry(15, 10, 490, 30);
  for (const char* tag : {"骑行", "海岸线", "Vlog", "a<b>", "二十个字符以内的一个很长的标签"}) {
    row->AddItem(Zh(tag));
  }
  return window;
});

// A scroll area of numbered rows with the slim bar.
Screen slim_bar("slim_scroll_bar", [] {
  QWidget* window = WhiteWindow(260, 200);
  auto* area = new QScrollArea(window);
  area->setFrameShape(QFrame::NoFrame);
  area->setGeometry(10, 10, 240, 180);
  area->setVerticalScrollBar(new UiScrollBar(area));
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setWidgetResizable(true);
  auto* content = new QWidget;
  PaintWhite(content);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(5, 5, 5, 5);
  for (int i = 1; i <= 30; ++i) layout->addWidget(new QLabel(Zh("第%1行").arg(i), content));
  area->setWidget(content);
  return window;
});

Screen no_shadow("no_shadow_view", [] {
  QWidget* window = WhiteWindow(280, 170);
  auto* view = new UiNoShadowView(window);
  view->setGeometry(10, 10, 260, 150);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setModel(Titles(view));
  view->setCurrentIndex(view->model()->index(1, 0));
  return window;
});

// The same rows painted by the plain delegate (left) and by NoFocusDelegate
// (right), the third row as the view's focused current row: only the plain
// delegate draws a focus frame round it.
class DelegateBoard : public QWidget {
 public:
  DelegateBoard() : model_(Titles(this)) {
    setFixedSize(560, 170);
    PaintWhite(this);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QWidget::paintEvent(event);
    QPainter painter(this);
    QStyledItemDelegate plain;
    NoFocusDelegate no_focus;
    const QStyledItemDelegate* delegates[] = {&plain, &no_focus};
    for (int column = 0; column < 2; ++column) {
      for (int row = 0; row < model_->rowCount(); ++row) {
        QStyleOptionViewItem option;
        option.initFrom(this);
        option.widget = this;
        option.rect = QRect(10 + column * 280, 10 + row * 25, 260, 24);
        option.state = QStyle::State_Enabled;
        // Focused by the keyboard: the focus frame is drawn only then.
        if (row == 2) option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
        delegates[column]->paint(&painter, option, model_->index(row, 0));
      }
    }
  }

 private:
  QStandardItemModel* model_;
};

Screen no_focus("no_focus_delegate", [] { return new DelegateBoard; });

}  // namespace

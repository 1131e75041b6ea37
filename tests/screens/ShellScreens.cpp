// Pictures of the shared dialogs, inputs, notices, pager and menus.
#include <QAction>
#include <QDirIterator>
#include <QGridLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextEdit>
#include <QVBoxLayout>

#include "InputPage.h"
#include "Screens.h"
#include "widgets/CustomLineEdit.h"
#include "widgets/ElideText.h"
#include "widgets/MaskedDialog.h"
#include "widgets/UiBaseDialog.h"
#include "widgets/UiButtonList.h"
#include "widgets/UiConfirmDialog.h"
#include "widgets/UiErrorLabel.h"
#include "widgets/UiExtendLineEdit.h"
#include "widgets/UiExtendTextEdit.h"
#include "widgets/UiMenu.h"
#include "widgets/UiNoticeDialog.h"
#include "shell/UiSystemTray.h"
#include "widgets/UiTransparentInformDialog.h"

namespace {

// Wraps a literal that is already Chinese: it is decoded from UTF-8 and shown as is, without the
// translation lookup that Tr does.
QString Zh(const char* utf8) { return QString::fromUtf8(utf8); }

// A plain window of the given size that holds the pictured widgets.
QWidget* Board(int width, int height, const char* color = "#ffffff") {
  // The board is an InputPage sized exactly to the picture. Every pictured widget is made as its
  // child, so deleting the board after the shot deletes them too.
  auto* board = new InputPage;
  board->setFixedSize(width, height);
  // The selector names the object "board", so the background colour reaches only the board and not
  // the labels and inputs inside it. WA_StyledBackground is what makes this widget paint a
  // style-sheet background.
  board->setStyleSheet(QStringLiteral("QWidget#board{background:%1;}").arg(QLatin1String(color)));
  board->setObjectName(QStringLiteral("board"));
  board->setAttribute(Qt::WA_StyledBackground);
  return board;
}

// The input looks the archive editor gives them.
const char kLineEditStyle[] =
    "QLineEdit{border:none;font-size:12px;color:#222222;padding-left:10px;background:transparent;}";
const char kTextEditStyle[] =
    "QTextEdit{border:none;font-size:12px;color:#222222;padding-left:5px;background:transparent;}";

Screen base_dialog("base_dialog", [] { return new UiBaseDialog; });

Screen confirm_dialog("confirm_dialog", [] {
  auto* dialog = new UiConfirmDialog;
  // Each Tr call names the class whose translations hold the text. Under any other context the
  // lookup finds nothing and the English source is shown.
  dialog->SetText(Tr("UiMainWindow", "pls upload flv or mp4 video"));
  return dialog;
});

// The longest of the file check's refusals.
Screen confirm_not_a_file("confirm_dialog_not_a_file", [] {
  auto* dialog = new UiConfirmDialog;
  dialog->SetText(Tr("UiMainWindow", "pls choose a video file, not a folder or a special file"));
  return dialog;
});

// A file the local archive cannot take for a part of the site's archive.
Screen confirm_not_taken("confirm_dialog_not_taken", [] {
  auto* dialog = new UiConfirmDialog;
  dialog->SetText(Tr("UiMainWindow", "the file was not taken: the archive on the uploading page "
                                     "does not hold this part"));
  return dialog;
});

// A deleted part's file that stayed in the site's archive.
Screen confirm_part_kept("confirm_dialog_part_kept", [] {
  auto* dialog = new UiConfirmDialog;
  dialog->SetText(Tr("UiMainWindow", "the part could not be deleted on the site, pls delete it "
                                     "among the submitted ones"));
  return dialog;
});

Screen confirm_choice("confirm_dialog_choice", [] {
  auto* dialog = new UiConfirmDialog;
  // This dialog gets every text it takes: a title, the message, a choice line and both button
  // labels.
  dialog->SetTitle(Tr("UiMainWindow", "Uncompleted upload work?"));
  dialog->SetText(Tr("UiMainWindow", "I won't upload the video when you are not here"));
  dialog->SetChoiceText(Tr("UiMainWindow", "I'll store the progress of uploading"));
  dialog->SetButtonTexts(Tr("UiMainWindow", "wait"), Tr("UiMainWindow", "leave"));
  return dialog;
});

Screen confirm_elided("confirm_dialog_elided", [] {
  auto* dialog = new UiConfirmDialog;
  dialog->SetText(Tr("UiUploadingVideoWidget", "Are u sure to delete this archive?"));
  // The choice text is much wider than the dialog, so the picture shows how the dialog fits an
  // over-long line.
  dialog->SetChoiceText(Zh("【合集】一个很长很长的稿件标题：从零开始的周末骑行记录，第十二期，沿着海岸线一路向南"));
  dialog->SetButtonTexts(Tr("UiUploadingVideoWidget", "ok"), Tr("UiUploadingVideoWidget", "cancel"));
  return dialog;
});

Screen masked("masked_dialog", [] { return new MaskedDialog; });

Screen elide("elide_text", [] {
  auto* board = Board(320, 70);
  auto* layout = new QVBoxLayout(board);
  const QString text = Zh("一个很长的用户名或者通知文字会在这里被截断显示，宽度不超过标签");
  // The same text is elided to 300 and to 120 pixels, giving a light cut and a heavy one.
  for (int width : {300, 120}) {
    auto* label = new QLabel(board);
    label->setStyleSheet(QStringLiteral("QLabel{font-size:12px;color:#222222;}"));
    // Polishing first applies the 12 px style-sheet font, so label->font() measures with the font
    // the label draws in. Before polishing it would return the default font, and the cut would
    // fall in the wrong place.
    label->ensurePolished();
    label->setText(ElideText(label->font(), text, width, Qt::ElideRight));
    layout->addWidget(label);
  }
  return board;
});

Screen line_edits("text_inputs", [] {
  auto* board = Board(600, 330);
  auto* layout = new QVBoxLayout(board);
  layout->setContentsMargins(20, 15, 20, 15);
  layout->setSpacing(10);

  auto* hint = new CustomLineEdit(board);
  hint->setFixedSize(342, 40);
  hint->setStyleSheet(QStringLiteral(
      "QLineEdit{border:1px solid #ccd0d7;border-radius:4px;font-size:14px;padding-left:9px;}"));
  // The input is left empty so its placeholder is what the picture shows.
  hint->SetPlaceholder(Tr("UiLoginDialog", "pls enter your phone or email"));
  layout->addWidget(hint);

  auto* title = new UiExtendLineEdit(board);
  title->SetSize(548, 40);
  // The counter gets 80, the same limit the error message below names.
  title->InitCounter(80);
  title->SetStyleSheets(QLatin1String(kLineEditStyle),
                        QStringLiteral("QLabel{color:#99a2aa;font:12px;border:none;"
                                       "background:transparent;padding-right:7px;}"));
  title->SetText(Zh("周末骑行记录 第十二期"));
  layout->addWidget(title);

  auto* too_long = new UiExtendLineEdit(board);
  too_long->SetSize(548, 40);
  too_long->SetStyleSheets(QLatin1String(kLineEditStyle), QString());
  // The text is 81 copies of one character, one past the 80 that the error names. This input has
  // no counter set.
  too_long->SetText(QString(81, QChar(0x957f)));
  layout->addWidget(too_long);
  auto* error = new UiErrorLabel(board);
  error->setText(Tr("UiEditDetailInfo", "title lenth can't be longer than 80"));
  layout->addWidget(error);

  auto* desc = new UiExtendTextEdit(board);
  desc->SetMaxLength(250);
  desc->SetSize(548, 110);
  desc->SetStyleSheets(QLatin1String(kTextEditStyle), QString());
  desc->Edit()->setPlainText(Zh("沿着海岸线一路向南，记录一个周末的骑行。\n第二行简介。"));
  layout->addWidget(desc);
  layout->addStretch(1);
  // Nothing takes the focus when the window opens, so the hint shows.
  for (QWidget* child : board->findChildren<QWidget*>()) child->setFocusPolicy(Qt::ClickFocus);
  return board;
});

// The kind number goes to the UiNoticeDialog constructor before any text is set. The four screens
// below use kinds 1 to 4, and three of them pass an empty button text.
UiNoticeDialog* Card(int kind, const QString& title, const QString& message, const QString& button) {
  auto* card = new UiNoticeDialog(kind);
  card->SetTexts(title, message, button);
  return card;
}

Screen card_upload("notice_upload_success", [] {
  return Card(1, Zh("周末骑行记录 第十二期.mp4"), Tr("UiNoticeDialog", "upload success"),
              Tr("UiMainWindow", "edit video information"));
});
Screen card_failed("notice_upload_failed", [] {
  return Card(2, Zh("周末骑行记录 第十二期.mp4"), Tr("UiNoticeDialog", "upload failed"), QString());
});
Screen card_commit("notice_commit_success", [] {
  return Card(3, Zh("周末骑行记录 第十二期"), Tr("UiMainWindow", "commit success"), QString());
});
Screen card_check("notice_check_failed", [] {
  return Card(4, Zh("周末骑行记录 第十二期"), Tr("UiMainWindow", "check failed"), QString());
});

UiTransparentInformDialog* Toast(const QString& text, int width) {
  auto* toast = new UiTransparentInformDialog;
  toast->SetText(text);
  // The width is fixed for each toast: 140 px for the login text and 180 px for the copy text.
  toast->setFixedWidth(width);
  return toast;
}
Screen toast_login("toast_logged_in", [] { return Toast(Tr("UiMainWindow", "has logged in"), 140); });
Screen toast_copy("toast_copied", [] {
  return Toast(Tr("UiAdviceDialog", "has copyed to clipboard"), 180);
});

QWidget* Pager(int count, int page) {
  auto* list = new UiButtonList(count);
  while (list->CurrentPage() < page) list->sltNextPage();
  return list;
}
Screen pager_first("pager_12_1", [] { return Pager(12, 1); });
Screen pager_middle("pager_12_6", [] { return Pager(12, 6); });
Screen pager_last("pager_150_150", [] { return Pager(150, 150); });
Screen pager_single("pager_7_7", [] { return Pager(7, 7); });

QWidget* ShownMenu(UiMenu* menu) {
  // popup opens the menu as its own top-level window at the screen origin. main then shows and
  // renders it like any other window.
  menu->popup(QPoint(0, 0));
  return menu;
}

Screen tray_menu("menu_tray", [] {
  auto* tray = new UiSystemTray;  // lives as long as the program: it does not own its menu
  return ShownMenu(tray->Menu());
});

Screen title_menu("menu_title_bar", [] {
  auto* menu = new UiMenu;
  menu->setStyleSheet(QStringLiteral(
      "QMenu{background:#ffffff;border:1px solid #ccd0d7;border-radius:4px;font-size:12px;}"
      "QMenu::item{width:86px;color:#222222;padding:7px 0px 7px 32px;}"
      "QMenu::item:selected{height:34px;width:120px;background:#e5e9ef;}"
      "QMenu::separator{height:1px;background:#e5e9ef;}"
      "QMenu::icon{height:16px;width:14px;padding-left:20px;}"));
  menu->SetOffset(-5, 10);
  menu->addAction(QIcon(QStringLiteral(":/ID_ICON_LOGOUT")), Tr("UiTitleBar", "logout"));
  return ShownMenu(menu);
});

Screen part_menu("menu_part_list", [] {
  auto* menu = new UiMenu;
  menu->setFixedWidth(112);
  menu->setStyleSheet(QStringLiteral(
      "QMenu{background:#ffffff;border:1px solid #e3e5ea;border-radius:4px;font-size:12px}"
      "QMenu::item{height:34px;padding-left:28px;border-radius:4px;font-size:12px;background:#ffffff;}"
      "QMenu::item:selected{height:34px;background:#edf2f9;font-size:12px;}"
      "QMenu::icon{height:16px;width:14px;border:0px solid #335EA8;background:transparent;"
      "margin-left:16px;}"));
  // All three labels share one context, the class whose translations hold them.
  const char* ctx = "UiUploadVideoScrollWidget";
  menu->addAction(QIcon(QStringLiteral(":/ID_ICON_PAUSE_NORMAL")), Tr(ctx, "pause"));
  menu->addAction(QIcon(QStringLiteral(":/ID_ICON_EDIT")), Tr(ctx, "edit"));
  menu->addAction(QIcon(QStringLiteral(":/ID_ICON_DELETE_HOVER")), Tr(ctx, "delete"));
  return ShownMenu(menu);
});

// Every image of the client on one sheet, each on a grey cell with its name.
Screen images("images", [] {
  QStringList names;
  // A QDirIterator made without the Subdirectories flag lists only the top level of the resource
  // tree. Of those entries, only files whose names start with ID_ are kept.
  for (QDirIterator it(QStringLiteral(":/")); it.hasNext();) {
    const QString path = it.next();
    if (QFileInfo(path).fileName().startsWith(QLatin1String("ID_"))) names << path;
  }
  // Sorted by path, so the sheet keeps the same order between runs.
  names.sort();
  auto* board = Board(1100, 100);
  auto* grid = new QGridLayout(board);
  grid->setSpacing(6);
  int row = 0;
  int column = 0;
  int width_used = 0;
  for (const QString& path : names) {
    QImage image(path);
    auto* cell = new QLabel(board);
    QPixmap shown = QPixmap::fromImage(image);
    // Images wider than 420 px are shrunk to 420, so a single cell never spans more than 5 of a
    // row's 10 units.
    if (shown.width() > 420) shown = shown.scaledToWidth(420, Qt::SmoothTransformation);
    cell->setPixmap(shown);
    cell->setToolTip(path);
    cell->setStyleSheet(QStringLiteral("QLabel{background:#dde1e7;}"));
    // mid(3) drops the "ID_" prefix from the caption.
    auto* name = new QLabel(QFileInfo(path).fileName().mid(3), board);
    name->setStyleSheet(QStringLiteral("QLabel{font-size:9px;color:#6d757a;}"));
    auto* box = new QVBoxLayout;
    box->setSpacing(1);
    box->addWidget(cell, 0, Qt::AlignLeft);
    box->addWidget(name, 0, Qt::AlignLeft);
    // The span counts grid columns of roughly 100 px each. A 16 px icon gives (16 + 6) / 100 + 1 =
    // 1, and a 420 px image gives 426 / 100 + 1 = 5.
    const int span = std::max(1, (shown.width() + 6) / 100 + 1);
    // A row holds at most 10 span units, and a cell that would pass that limit starts a new row at
    // column 0. Example: spans 5 and 4 use 9 units, and 9 + 2 > 10, so a following 2-span cell
    // opens the next row.
    if (width_used + span > 10) {
      ++row;
      column = 0;
      width_used = 0;
    }
    grid->addLayout(box, row, column, 1, span, Qt::AlignLeft | Qt::AlignTop);
    column += span;
    width_used += span;
  }
  // The board started at 1100 x 100 only to give the layout a width. Once all cells are in, its
  // height grows to the layout's hint and never goes below 100.
  board->setFixedSize(1100, std::max(100, board->sizeHint().height()));
  return board;
});

// The small images (icons up to 40 px) three times enlarged.
Screen small_images("images_small_x3", [] {
  auto* board = Board(1100, 100);
  auto* grid = new QGridLayout(board);
  grid->setSpacing(4);
  int index = 0;
  for (QDirIterator it(QStringLiteral(":/")); it.hasNext();) {
    const QString path = it.next();
    if (!QFileInfo(path).fileName().startsWith(QLatin1String("ID_"))) continue;
    const QImage image(path);
    // Only images of at most 40 px on both sides are kept; larger ones appear only on the "images"
    // sheet.
    if (image.width() > 40 || image.height() > 40) continue;
    // The enlarged copy is three times each side and filled with the same grey as the cells of the
    // full sheet.
    QImage big(image.size() * 3, QImage::Format_ARGB32_Premultiplied);
    big.fill(QColor(0xdd, 0xe1, 0xe7));
    {
      QPainter painter(&big);
      // The file is drawn by the SVG renderer onto the enlarged image instead of scaling the small
      // bitmap. The braces end the painter before the image is turned into a pixmap.
      QSvgRenderer(path).render(&painter);
    }
    auto* cell = new QLabel(board);
    cell->setPixmap(QPixmap::fromImage(big));
    auto* name = new QLabel(QFileInfo(path).fileName().mid(3), board);
    name->setStyleSheet(QStringLiteral("QLabel{font-size:9px;color:#6d757a;}"));
    auto* box = new QVBoxLayout;
    box->addWidget(cell, 0, Qt::AlignLeft);
    box->addWidget(name, 0, Qt::AlignLeft);
    // Eight cells per row: for example, index 9 goes to row 1, column 1.
    grid->addLayout(box, index / 8, index % 8, Qt::AlignLeft | Qt::AlignTop);
    ++index;
  }
  board->setFixedSize(1100, std::max(100, board->sizeHint().height()));
  return board;
});

}  // namespace

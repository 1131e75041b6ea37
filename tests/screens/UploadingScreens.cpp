// Pictures of the uploading side: the empty page, the page with archives,
// the file row in each state, the file menu and a drag in progress.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>

#include "Screens.h"
#include "foundation/ArchiveStore.h"
#include "foundation/LoggedOutFlag.h"
#include "foundation/Profile.h"
#include "lists/UiNoVideoWidget.h"
#include "lists/UiUploadVideoItem.h"
#include "lists/UiUploadVideoScrollWidget.h"
#include "lists/UiUploadWidget.h"
#include "lists/UiUploadingPanel.h"
#include "lists/UiUploadingVideoWidget.h"
#include "widgets/UiMenu.h"

// Stands in for the main window: the page connects to these by name.
class UploadingHolder : public QWidget {
  Q_OBJECT
 public:
  // The holder is the window that main photographs; the page and rows are made as its children and
  // are deleted with it.
  UploadingHolder(int width, int height) {
    setFixedSize(width, height);
    // A palette, not a style sheet: a style sheet here would keep the page's
    // own scroll-bar style from reaching its scroll bar.
    setAutoFillBackground(true);
    QPalette backdrop = palette();
    backdrop.setColor(QPalette::Window, QColor(0xf4, 0xf5, 0xf7));
    setPalette(backdrop);
  }

 signals:
  // These signals and slots keep the names and argument types the page connects to. The slots are
  // empty, so nothing triggered while a picture is made changes any state.
  void sigAddPartACK(qint64, videoInfo);
  void sigUpdatePartInfo(qint64, int, QString, bool, QString);
  void sigInitStat(qint64, int);
  void sigDelArchiveACK(qint64);
  void sigEditArchive(qint64);
  void sigDelItem(qint64);

 public slots:
  void sltCreateNewArchive(QString) {}
  void sltAddPartToArchive(qint64, QString) {}
  void sltDeleteItem(qint64) {}
  void sltDelArchive(qint64, int) {}
  void sltStartItem(qint64) {}
  void sltPauseItem(qint64) {}
  void sltChangeVideo(QString, qint64) {}

 public:
  // Emits the progress signal with the C strings turned into QStrings; an empty string gives an
  // empty speed or remaining time. The id is the part's upload id and selects which part the state
  // is for.
  void Progress(qint64 id, int percent, const char* speed, bool failed, const char* remaining) {
    emit sigUpdatePartInfo(id, percent, QString::fromUtf8(speed), failed,
                           QString::fromUtf8(remaining));
  }
  // Sends only a starting percentage for a part; the waiting file uses it.
  void Init(qint64 id, int percent) { emit sigInitStat(id, percent); }
};

namespace {

// A logged-in user with a scratch database while a picture's widgets are
// made; the pictures themselves read nothing stored.
class StoreSession {
 public:
  StoreSession() {
    // The static lambda runs only on the first StoreSession. It sets the current user and a
    // partition list of one category, 4, with one sub-category, 17, and every later session reuses
    // them.
    static bool once = [] {
      Profile::GetInstance()->SetCurrentUser("screens", 777, 100, "key", false);
      partionInfo games;
      games.id = 4;
      games.name = "游戏";
      subPartionInfo single;
      single.id = 17;
      single.name = "单机游戏";
      games.children.append(single);
      ArchiveStore::GetInstance()->SetPartionList({games});
      return true;
    }();
    (void)once;
    // The flag is false only while the session lives. The destructor sets it true again when the
    // maker returns, before main shows and renders the widget.
    LoggedOutFlag = false;
  }
  ~StoreSession() { LoggedOutFlag = true; }

  // Adds the archive to the store and returns the ugcInfo that the caller builds its row and parts
  // from.
  static ugcInfo Archive(const char* title) {
    ugcInfo info;
    info.title = title;
    ArchiveStore::GetInstance()->AddUgcInfo(info);
    return info;
  }

  static videoInfo Part(const ugcInfo& archive, const char* title, int index, bool paused = false,
                        bool finished = false) {
    // The part is tied to its archive through tree_id and ordered by index_order. paused and
    // finished default to false, and later progress calls turn such parts into the waiting,
    // running and failed files.
    videoInfo part;
    part.tree_id = archive.id;
    part.eptitle = title;
    part.index_order = index;
    part.upload.paused = paused;
    part.upload.finished = finished;
    ArchiveStore::GetInstance()->AddVideoInfo(part);
    return part;
  }
};

// A cover picture in the scratch data folder.
std::string CoverFile() {
  // The file is written under a fixed name in the system temporary folder, so every call
  // overwrites the same picture.
  const QString path = QDir::tempPath() + QStringLiteral("/zestrel_screens_cover.png");
  QImage image(320, 200, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, 320, 200);
  gradient.setColorAt(0, QColor(0x6c, 0xb7, 0xe8));
  gradient.setColorAt(1, QColor(0xf2, 0x5d, 0x8e));
  painter.fillRect(image.rect(), gradient);
  painter.setBrush(QColor(255, 255, 255, 200));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QPoint(160, 100), 50, 50);
  painter.end();
  image.save(path);
  return path.toStdString();
}

Screen empty_page("uploading_empty", [] {
  auto* holder = new UploadingHolder(850, 590);
  // The no-video widget is a child of the holder and is deleted with it.
  new UiNoVideoWidget(holder);
  return holder;
});

// Three archives: a collapsed one, one with a failed file, a complete one.
UploadingHolder* ThreeArchives() {
  // The session lasts only while the three archives are built.
  StoreSession session;
  auto* holder = new UploadingHolder(850, 590);
  auto* panel = new UiUploadingPanel(holder);
  panel->setFixedSize(850, 590);

  ugcInfo first = StoreSession::Archive("周末骑行记录：沿着海岸线一路向南");
  UiUploadingVideoWidget* row = panel->AddArchiveWidget(first);
  for (int i = 1; i <= 3; ++i) {
    row->AddVideoItem(StoreSession::Part(first, QString("骑行第%1段").arg(i).toUtf8().constData(), i));
  }
  // click() goes through the button's own signal, so the row changes its fold state the same way
  // it does for a user's click.
  row->ExpandButton()->click();

  // The title holds markup and an ampersand, so the picture shows how the row draws such
  // characters.
  ugcInfo second = StoreSession::Archive("<b>猫</b> & 狗的一天");
  second.tag = {"宠物", "日常", "萌宠"};
  // The tags are set on the local copy and written back with UpdateUgcInfo before the row is made
  // from it.
  ArchiveStore::GetInstance()->UpdateUgcInfo(second.id, second);
  row = panel->AddArchiveWidget(second);
  const videoInfo failed = StoreSession::Part(second, "早上喂食.mp4", 1);
  const videoInfo running = StoreSession::Part(second, "下午散步.mp4", 2);
  row->AddVideoItem(failed);
  row->AddVideoItem(running);
  // The failed file is set to 37 percent with the failure flag and no speed or time. The running
  // file is set to 62 percent with a speed and a remaining time.
  holder->Progress(failed.upload.id, 37, "", true, "");
  holder->Progress(running.upload.id, 62, "1.8MB/S", false, "-00:02:41");

  ugcInfo third = StoreSession::Archive("【教程】十分钟学会做手冲咖啡");
  // type_id 17 is the sub-category that StoreSession registers once.
  third.type_id = 17;
  third.tag = {"咖啡", "教程", "生活", "美食", "手冲"};
  third.description = "从磨豆到注水的完整步骤";
  third.copyright = 1;
  third.cover_path = CoverFile();
  ArchiveStore::GetInstance()->UpdateUgcInfo(third.id, third);
  row = panel->AddArchiveWidget(third);
  const videoInfo done = StoreSession::Part(third, "手冲咖啡完整版", 1, false, true);
  row->AddVideoItem(done);
  holder->Progress(done.upload.id, 100, "", false, "");
  return holder;
}

Screen page("uploading_page", [] { return ThreeArchives(); });

Screen page_bottom("uploading_page_bottom", [] {
  UploadingHolder* holder = ThreeArchives();
  // The holder is shown first so the panel has its laid-out size and scroll range before it
  // scrolls to the bottom.
  holder->show();
  auto* panel = holder->findChild<UiUploadingPanel*>();
  panel->sltScrollToBottom();
  return holder;
});

Screen file_rows("uploading_file_rows", [] {
  StoreSession session;
  // Five rows sit 48 px apart starting at y = 8, so the last starts at 8 + 4 x 48 = 200. A height
  // of 5 x 48 + 20 = 260 leaves room below it.
  auto* holder = new UploadingHolder(813, 5 * 48 + 20);
  ugcInfo archive = StoreSession::Archive("文件行");
  const videoInfo waiting = StoreSession::Part(archive, "等待中的文件（正在建立连接）.mp4", 1);
  const videoInfo running = StoreSession::Part(archive, "上传中的文件.flv", 2);
  const videoInfo paused = StoreSession::Part(archive, "暂停的文件.mp4", 3, true);
  const videoInfo failed = StoreSession::Part(archive, "上传失败的文件.mp4", 4);
  const videoInfo finished = StoreSession::Part(archive, "上传完成的文件.mp4", 5, false, true);
  int y = 8;
  for (const videoInfo& part : {waiting, running, paused, failed, finished}) {
    auto* item = new UiUploadVideoItem(holder);
    item->SetVideoInfo(part);
    item->move(9, y);
    y += 48;
  }
  // The waiting file gets only its starting percentage. The others get progress values: 45
  // running, 71 paused, 12 failed and 100 finished.
  holder->Init(waiting.upload.id, 0);
  holder->Progress(running.upload.id, 45, "2MB/S", false, "-00:01:23");
  holder->Progress(paused.upload.id, 71, "", false, "");
  holder->Progress(failed.upload.id, 12, "", true, "");
  holder->Progress(finished.upload.id, 100, "", false, "");
  return holder;
});

// An archive row alone with four files, inside a shown holder of the
// page's width; returns the holder and the row's file list.
UploadingHolder* RowWithFiles(UiUploadVideoScrollWidget** list) {
  auto* holder = new UploadingHolder(850, 440);
  ugcInfo archive = StoreSession::Archive("旅行vlog合集");
  auto* row = new UiUploadingVideoWidget(holder);
  row->move(18, 18);
  row->SetArchiveInfo(archive);
  const char* titles[] = {"第一天：出发", "第二天：古镇", "第三天：爬山", "第四天：回程"};
  for (int i = 0; i < 4; ++i) row->AddVideoItem(StoreSession::Part(archive, titles[i], i + 1));
  // Shown so the items have their laid-out geometry, which the menu and drag screens use to place
  // their points.
  holder->show();
  *list = row->FileList();
  return holder;
}

// Shows a top-level helper window (menu, drag label) inside the holder.
void Paste(QWidget* holder, const QPixmap& picture, const QPoint& global) {
  // A top-level helper window is not part of the holder's render, so a pixmap of it is placed as a
  // child label instead.
  auto* label = new QLabel(holder);
  label->setPixmap(picture);
  label->resize(picture.size());
  // mapFromGlobal turns the helper's screen position into holder coordinates, and raise puts the
  // copy above the row.
  label->move(holder->mapFromGlobal(global));
  label->show();
  label->raise();
}

Screen menu("uploading_file_menu", [] {
  StoreSession session;
  UiUploadVideoScrollWidget* list = nullptr;
  UploadingHolder* holder = RowWithFiles(&list);
  QPixmap picture;
  QPoint at;
  // While this handler is set, a menu that would open is handed here instead. The handler
  // polishes, sizes and grabs the menu, keeps its position, and returns nullptr so no action is
  // chosen.
  UiMenu::SetExecHandlerForTesting([&](UiMenu* shown, const QPoint& pos) -> QAction* {
    shown->ensurePolished();
    shown->adjustSize();
    picture = shown->grab();
    at = pos;
    return nullptr;
  });
  UiUploadVideoItem* item = list->Items()[2];
  // Requests the context menu at a point 120, 30 inside the third file's row.
  emit list->customContextMenuRequested(item->geometry().topLeft() + QPoint(120, 30));
  // Cleared right after the request, because the handler writes into picture and at, which are
  // locals of this maker.
  UiMenu::SetExecHandlerForTesting(nullptr);
  item->SetPinned(true);
  Paste(holder, picture, at);
  return holder;
});

Screen drag("uploading_file_drag", [] {
  StoreSession session;
  UiUploadVideoScrollWidget* list = nullptr;
  UploadingHolder* holder = RowWithFiles(&list);
  const std::vector<UiUploadVideoItem*> items = list->Items();
  auto send = [list](QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons) {
    // A press carries LeftButton as the changed button, while a move carries none; buttons gives
    // the buttons held down.
    QMouseEvent event(type, pos, list->mapToGlobal(pos),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(list, &event);
  };
  // The press lands inside the first file and the move, with the button held, lands inside the
  // third, so the drag is left in progress.
  send(QEvent::MouseButtonPress, items[0]->geometry().topLeft() + QPoint(250, 20), Qt::LeftButton);
  send(QEvent::MouseMove, items[2]->geometry().topLeft() + QPoint(300, 36), Qt::LeftButton);
  QLabel* label = list->DragLabel();
  // The drag label's position is passed as a screen position, as for the menu. The label is hidden
  // afterwards so only the pasted copy appears.
  Paste(holder, label->grab(), label->pos());
  label->hide();
  return holder;
});

}  // namespace

#include "UploadingScreens.moc"

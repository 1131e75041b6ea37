// Pictures of the main window's parts: title bar, navigation, function bar.
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Screens.h"
#include "foundation/LoggedOutFlag.h"
#include "lists/UiFunctionWidget.h"
#include "lists/UiSearchLineEdit.h"
#include "shell/UiNavigationWidget.h"
#include "shell/UiTitleBar.h"

namespace {

// A window that holds one part at its size in the main window.
QWidget* Holder(int width, int height) {
  auto* holder = new QWidget;
  holder->setFixedSize(width, height);
  return holder;
}

Screen title_out("title_bar_logged_out", [] {
  QWidget* holder = Holder(1020, 60);
  new UiTitleBar(holder);
  return holder;
});

Screen title_in("title_bar_logged_in", [] {
  QWidget* holder = Holder(1020, 60);
  auto* bar = new UiTitleBar(holder);
  bar->SetNotices({"投稿工具新版本上线：支持多个视频同时上传，断点续传更稳定，欢迎体验并反馈问题与建议，"
                   "我们会持续改进"},
                  {"http://example.com/notice"});
  bar->SetUserInfo("一个很长很长的用户名字", L"");
  bar->sltLogin();
  return holder;
});

Screen navigation("navigation", [] {
  QWidget* holder = Holder(170, 641);
  new UiNavigationWidget(holder);
  return holder;
});

Screen navigation_uploaded("navigation_uploaded", [] {
  QWidget* holder = Holder(170, 641);
  auto* nav = new UiNavigationWidget(holder);
  nav->SetCurrentItem(1);
  return holder;
});

QWidget* FunctionBar(int mode) {
  QWidget* holder = Holder(850, 50);
  auto* bar = new UiFunctionWidget(holder);
  bar->setFixedSize(850, 50);
  bar->SetFunctionMode(mode);
  if (mode == 0) bar->SetStartPauseDisabled(true);
  if (mode == 1) bar->SearchBox()->SetText(QString::fromUtf8("旅行"));
  return holder;
}

Screen bar_uploading("function_bar_uploading", [] { return FunctionBar(0); });
Screen bar_submitted("function_bar_submitted", [] { return FunctionBar(1); });
Screen bar_details("function_bar_details", [] { return FunctionBar(2); });

}  // namespace

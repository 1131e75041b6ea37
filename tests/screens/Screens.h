// The list of pictures that zestrel_screens renders. A source file adds its
// pictures with static Screen objects:
//   static Screen kCard("notice_card", [] { return new UiNoticeDialog(1); });
// The maker returns the widget to photograph (a top-level window); the
// program shows it, renders it into NAME.png and deletes it.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

struct Screen {
  using Maker = std::function<QWidget*()>;
  Screen(const char* name, Maker maker);

  const char* name;
  Maker make;

  static std::vector<const Screen*>& All();
};

// The Chinese text of a source text in a context, as the widgets show it.
QString Tr(const char* context, const char* source);

// The tag box: entering, refusing, removing and re-editing tags, their
// placement, and loading stored tag lists.
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "editor/UiLabelInputLayout.h"
#include "editor/UiLabelItem.h"
#include "editor/UiLabelWidget.h"
#include "widgets/UiErrorLabel.h"

namespace {

QString Zh(const char* source) { return QApplication::translate("UiLabelWidget", source); }

class TagInputTest : public ::testing::Test {
 protected:
  TagInputTest() {
    box_ = new UiLabelWidget(&page_);
    input_ = box_->Input();
    QObject::connect(box_, &UiLabelWidget::sigErrorOccur, [this](int code) { codes_.push_back(code); });
    QObject::connect(box_, &UiLabelWidget::sigLabelChanged, [this](int n) { count_ = n; });
    page_.show();
  }

  void Key(int key, const QString& text = QString()) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(input_, &event);
  }
  // Types text after what the input holds, then presses Enter.
  void Enter(const QString& text) {
    for (QChar c : text) Key(c == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_A, QString(c));
    Key(Qt::Key_Return);
  }
  QStringList Tags() const { return input_->Tags(); }
  QString Typed() const { return input_->toPlainText().mid(input_->LeadText().size()); }
  QString ErrorText() const { return box_->ErrorLine()->isHidden() ? QString() : box_->ErrorLine()->text(); }

  QWidget page_;
  UiLabelWidget* box_ = nullptr;
  UiLabelInputLayout* input_ = nullptr;
  std::vector<int> codes_;
  int count_ = -1;
};

// The placeholder is grey in every look of the input, not the colour of
// typed text.
TEST_F(TagInputTest, PlaceholderIsGreyInEveryLook) {
  const QColor grey(0x99, 0xa2, 0xaa);
  const QColor text(0x22, 0x22, 0x22);
  struct Case {
    const char* name;
    std::function<void()> act;
  } const cases[] = {
      {"normal", [] {}},
      {"error", [this] { input_->SetErrorLook(true); }},
      {"after focus", [this] {
         QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
         QApplication::sendEvent(input_, &in);
         QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
         QApplication::sendEvent(input_, &out);
       }},
  };
  for (const Case& c : cases) {
    c.act();
    EXPECT_FALSE(input_->placeholderText().isEmpty()) << c.name;
    EXPECT_EQ(input_->palette().color(QPalette::Text), text) << c.name;
    EXPECT_EQ(input_->palette().color(QPalette::PlaceholderText), grey) << c.name;
    // Nothing inside the frame is as dark as typed text.
    const QImage picture = input_->grab(input_->rect().adjusted(3, 3, -3, -3)).toImage();
    int darkest = 255;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) darkest = std::min(darkest, qGray(picture.pixel(x, y)));
    EXPECT_GT(darkest, 0x80) << c.name;
  }
}

TEST_F(TagInputTest, CommasSeparateTagsThatKeepTheirSpaces) {
  Enter(QStringLiteral("a,b, c"));
  EXPECT_EQ(Tags(), (QStringList{"a", "b", " c"}));
  EXPECT_EQ(count_, 3);
  EXPECT_TRUE(Typed().isEmpty());
  EXPECT_TRUE(ErrorText().isEmpty());
}

TEST_F(TagInputTest, RefusalsWithTheirTextsAndCodes) {
  // 20 characters pass; the 21st is taken back at once.
  Enter(QString(20, QLatin1Char('x')));
  EXPECT_EQ(Tags().size(), 1);
  for (int i = 0; i < 21; ++i) Key(Qt::Key_A, QStringLiteral("y"));
  EXPECT_EQ(Typed(), QString(20, QLatin1Char('y')));
  EXPECT_EQ(ErrorText(), Zh("the label is longer than 20"));
  EXPECT_EQ(codes_.back(), 2);
  Key(Qt::Key_Return);
  EXPECT_EQ(Tags().size(), 2);

  // The same tag again: refused and taken out of the input.
  Enter(QStringLiteral("x"));
  Enter(QStringLiteral("x"));
  EXPECT_EQ(Tags().size(), 3);
  EXPECT_EQ(ErrorText(), Zh("the label already exist"));
  EXPECT_EQ(codes_.back(), 3);
  EXPECT_TRUE(Typed().trimmed().isEmpty());

  // Ten at most.
  for (int i = 0; i < 7; ++i) Enter(QString::number(i));
  EXPECT_EQ(Tags().size(), 10);
  EXPECT_EQ(count_, 10);
  Enter(QStringLiteral("eleven"));
  EXPECT_EQ(Tags().size(), 10);
  EXPECT_EQ(ErrorText(), Zh("the label is over 10"));
  EXPECT_EQ(codes_.back(), 1);
  EXPECT_TRUE(input_->styleSheet().contains(QLatin1String("#e50c0c")));
}

// A long paste or drop is cut back to 20 characters after its last comma
// at once, with one error 2, whatever its length.
TEST_F(TagInputTest, LongPasteOrDropIsCutToTwentyAtOnce) {
  enum class Road { kPaste, kDrop };
  struct Case {
    const char* name;
    Road road;
    QString text;
    QString kept;
  } const cases[] = {
      {"paste of 1,000", Road::kPaste, QString(1000, QLatin1Char('x')), QString(20, QLatin1Char('x'))},
      {"paste of 100,000", Road::kPaste, QString(100000, QLatin1Char('x')),
       QString(20, QLatin1Char('x'))},
      {"paste after two tags", Road::kPaste,
       QStringLiteral("one,two, ") + QString(100000, QLatin1Char('y')),
       QStringLiteral("one,two, ") + QString(19, QLatin1Char('y'))},
      {"drop of 100,000", Road::kDrop, QString(100000, QLatin1Char('z')), QString(20, QLatin1Char('z'))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    input_->clear();
    codes_.clear();
    int changes = 0;
    const QMetaObject::Connection counting =
        QObject::connect(input_, &QTextEdit::textChanged, [&] { ++changes; });
    if (c.road == Road::kPaste) {
      QApplication::clipboard()->setText(c.text);
      QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
      QApplication::sendEvent(input_, &paste);
    } else {
      auto* data = new QMimeData;
      data->setText(c.text);
      QWidget* target = input_->viewport();
      const QPoint at(20, 20);
      QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &enter);
      QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &move);
      QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &drop);
      delete data;
    }
    QObject::disconnect(counting);
    EXPECT_EQ(Typed(), c.kept);
    EXPECT_EQ(codes_, std::vector<int>{2});
    EXPECT_EQ(ErrorText(), Zh("the label is longer than 20"));
    EXPECT_LE(changes, 2);
    EXPECT_EQ(input_->textCursor().position(), input_->toPlainText().size());
  }
  // What was kept is a tag.
  Key(Qt::Key_Return);
  EXPECT_EQ(Tags(), (QStringList{"zzzzzzzzzzzzzzzzzzzz"}));
}

TEST_F(TagInputTest, BackspaceReopensTheLastTagAndAClickRemovesOne) {
  Enter(QStringLiteral("one,two,three"));
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Tags(), (QStringList{"one", "two"}));
  EXPECT_EQ(Typed(), QStringLiteral("three"));
  Key(Qt::Key_A, QStringLiteral("s"));
  Key(Qt::Key_Return);
  EXPECT_EQ(Tags(), (QStringList{"one", "two", "threes"}));

  UiLabelItem* two = input_->Items()[1];
  QMouseEvent right(QEvent::MouseButtonPress, QPointF(2, 2), Qt::RightButton, Qt::RightButton,
                    Qt::NoModifier);
  QApplication::sendEvent(two, &right);
  EXPECT_EQ(Tags().size(), 3);
  QMouseEvent left(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(two, &left);
  EXPECT_EQ(Tags(), (QStringList{"one", "threes"}));
  EXPECT_TRUE(Typed().isEmpty());
  EXPECT_EQ(count_, 2);
  // The chips after the removed one moved up to close the gap.
  EXPECT_EQ(input_->Items()[1]->x(), input_->Items()[0]->x() + input_->Items()[0]->width() + 2);
}

TEST_F(TagInputTest, ChipsWrapBeforeTheRightEdge) {
  std::vector<std::string> tags;
  for (int i = 0; i < 10; ++i) tags.push_back(std::string(18, static_cast<char>('a' + i)));
  box_->SetTags(tags);
  ASSERT_EQ(Tags().size(), 10);
  int rows = 1;
  for (int i = 0; i < 10; ++i) {
    const QRect chip = input_->Items()[i]->geometry();
    EXPECT_GE(chip.x(), 11);
    EXPECT_LT(chip.x() + chip.width(), 530) << i;
    if (i > 0 && chip.y() > input_->Items()[i - 1]->y()) {
      ++rows;
      EXPECT_EQ(chip.x(), 11);
    }
    // Every chip shows whole inside the input and can be clicked away.
    EXPECT_TRUE(input_->rect().contains(chip)) << i;
  }
  EXPECT_GE(rows, 3);
  EXPECT_GT(input_->height(), 70);
  EXPECT_GE(box_->height(), input_->height());
  // Removing them all brings the input back to its height.
  while (!input_->Items().isEmpty()) input_->RemoveItem(input_->Items().last());
  EXPECT_EQ(input_->height(), 70);
}

TEST_F(TagInputTest, MarkupInATagShowsAsTyped) {
  Enter(QStringLiteral("a<b>"));
  ASSERT_EQ(Tags(), QStringList{QStringLiteral("a<b>")});
  QTextDocument doc;
  doc.setHtml(input_->Items()[0]->TextLabel()->text());
  EXPECT_EQ(doc.toPlainText(), QStringLiteral("a<b>"));
}

TEST_F(TagInputTest, LoadedListsKeepWhatTheyCanAndShowWhatTheyLose) {
  struct Case {
    const char* name;
    std::vector<std::string> tags;
    QStringList chips;
    const char* error;  // nullptr: none shown
    std::vector<std::string> got;  // GetTags while untouched
  } const cases[] = {
      {"plain", {"a", "b"}, {"a", "b"}, nullptr, {"a", "b"}},
      {"blank pieces kept in the record", {"a", "", "b"}, {"a", "b"}, nullptr, {"a", "", "b"}},
      {"duplicate", {"a", "a", "b"}, {"a", "b"}, "the label already exist", {"a", "b"}},
      {"too long", {std::string(21, 'l'), "b"}, {"b"}, "the label is longer than 20", {"b"}},
      {"eleven", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"},
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, "the label is over 10",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
  };
  for (const Case& c : cases) {
    box_->SetTags(c.tags);
    EXPECT_EQ(Tags(), c.chips) << c.name;
    EXPECT_EQ(ErrorText(), c.error ? Zh(c.error) : QString()) << c.name;
    EXPECT_EQ(box_->GetTags(), c.got) << c.name;
    EXPECT_EQ(count_, c.chips.size()) << c.name;
  }
  // Once the user changes the chips, they are the list.
  box_->SetTags({"a", "", "b"});
  Enter(QStringLiteral("c"));
  EXPECT_EQ(box_->GetTags(), (std::vector<std::string>{"a", "b", "c"}));
}


// Enter on a long list of tags changes the input once and reports the last
// outcome once, however many tags the list holds.
TEST_F(TagInputTest, EnterOnManyTagsChangesTheInputOnce) {
  struct Case {
    const char* name;
    int chips_before;
    QString typed;
    QStringList chips;
    int code;
  } const cases[] = {
      {"eleven and more", 0, QStringLiteral("a,b,c,d,e,f,g,h,i,j,k,l,m,n"),
       {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}, 1},
      {"a repeated tag last", 0, QStringLiteral("a,b,a"), {"a", "b"}, 3},
      {"accepted after a refusal", 0, QStringLiteral("a,a,b"), {"a", "b"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    input_->Clear();
    codes_.clear();
    int changes = 0;
    const QMetaObject::Connection counting =
        QObject::connect(input_, &QTextEdit::textChanged, [&] { ++changes; });
    Enter(c.typed);
    QObject::disconnect(counting);
    EXPECT_EQ(Tags(), c.chips);
    EXPECT_EQ(codes_.back(), c.code);
    EXPECT_EQ(count_, c.chips.size());
    EXPECT_TRUE(Typed().isEmpty());
    EXPECT_EQ(changes, c.typed.size() + 1);  // one per key, one for Enter
    EXPECT_EQ(input_->styleSheet().contains(QLatin1String("#e50c0c")), c.code != 0);
  }

  // Ten tags there, 3,000 more pasted at once: one change, one report.
  input_->Clear();
  for (int i = 0; i < 10; ++i) Enter(QStringLiteral("t") + QString::number(i));
  QString many;
  for (int i = 0; i < 3000; ++i) many += QStringLiteral("n") + QString::number(i) + QLatin1Char(',');
  QApplication::clipboard()->setText(many);
  QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
  QApplication::sendEvent(input_, &paste);
  codes_.clear();
  int changes = 0;
  QObject::connect(input_, &QTextEdit::textChanged, [&] { ++changes; });
  Key(Qt::Key_Return);
  EXPECT_EQ(Tags().size(), 10);
  ASSERT_FALSE(codes_.empty());
  EXPECT_LE(codes_.size(), 2u);  // the length check's 0 on the new text, then 1
  EXPECT_EQ(codes_.back(), 1);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(ErrorText(), Zh("the label is over 10"));
  EXPECT_FALSE(Typed().contains(QLatin1Char('n')));
}

// A refused tag is cut from the input as a whole piece between commas,
// with its comma (blank pieces next to it go too); other pieces that start,
// end or contain it stay whole.
TEST_F(TagInputTest, ARefusedTagCutsOnlyItsOwnPieces) {
  struct Case {
    const char* name;
    QString typed;
    QString left;
  } const cases[] = {
      {"a prefix of others", QStringLiteral("n10,n11"), QStringLiteral("n10,n11")},
      {"a suffix of others", QStringLiteral("an1,bn1"), QStringLiteral("an1,bn1")},
      {"inside another", QStringLiteral("an1b"), QStringLiteral("an1b")},
      {"with spaces it is another tag", QStringLiteral("x, n1"), QStringLiteral("x, n1")},
      {"at the start", QStringLiteral("n1,n10"), QStringLiteral("n10")},
      {"at the end", QStringLiteral("n10,n1"), QStringLiteral("n10")},
      {"in the middle", QStringLiteral("n10,n1,n11"), QStringLiteral("n10,n11")},
      {"every time", QStringLiteral("n1,n10,n1,n11,n1"), QStringLiteral("n10,n11")},
      {"between separators in a row", QStringLiteral("n10,,n1, ,n11"), QStringLiteral("n10,n11")},
      {"alone", QStringLiteral("n1"), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    box_->SetTags({"n1"});
    input_->insertPlainText(c.typed);
    codes_.clear();
    input_->AddLabel(QStringLiteral("n1"));
    EXPECT_EQ(Typed().toStdString(), c.left.toStdString());
    EXPECT_EQ(Tags(), QStringList{QStringLiteral("n1")});
    EXPECT_EQ(codes_.back(), 3);
  }
}

// Enter on pieces that are refused leaves nothing of them in the input,
// however their texts overlap, and the tags held stay as they were.
TEST_F(TagInputTest, EnterLeavesNothingOfRefusedPieces) {
  QStringList ten;
  std::vector<std::string> ten_tags;
  for (int i = 0; i < 10; ++i) {
    ten << QStringLiteral("t") + QString::number(i);
    ten_tags.push_back(ten.back().toStdString());
  }
  QString long_list;  // 100,000 characters: n0,n1,...
  for (int i = 0; long_list.size() < 100000; ++i) long_list += QStringLiteral("n%1,").arg(i);
  long_list.truncate(100000);
  struct Case {
    const char* name;
    std::vector<std::string> held;
    QString typed;
    QStringList chips;
    int code;
  } const cases[] = {
      {"over ten, overlapping", ten_tags, QStringLiteral("n1,n10,n11,n1"), ten, 1},
      {"over ten, separators in a row", ten_tags, QStringLiteral(",,n1,,,n10,,"), ten, 1},
      {"over ten, 100,000 characters", ten_tags, long_list, ten, 1},
      {"repeated at both ends", {"n1"}, QStringLiteral("n1,,n1"), {"n1"}, 3},
      {"repeated between new ones", {"n1"}, QStringLiteral("n10,n1,n11"), {"n1", "n10", "n11"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    box_->SetTags(c.held);
    input_->insertPlainText(c.typed);
    codes_.clear();
    int changes = 0;
    const QMetaObject::Connection counting =
        QObject::connect(input_, &QTextEdit::textChanged, [&] { ++changes; });
    Key(Qt::Key_Return);
    QObject::disconnect(counting);
    EXPECT_EQ(Tags(), c.chips);
    EXPECT_EQ(Typed().left(60).toStdString(), "") << Typed().size() << " characters left";
    EXPECT_TRUE(input_->toPlainText() == input_->LeadText());
    ASSERT_FALSE(codes_.empty());
    EXPECT_EQ(codes_.back(), c.code);
    EXPECT_EQ(changes, 1);
  }
}

}  // namespace

namespace {

// An archive whose view carries 2,000 tags: the box keeps ten and says
// once that the others are too many; none of the others is offered to the
// input, so their refusals are never laid out.
TEST_F(TagInputTest, AThousandsTagListShowsTenAndOneRefusal) {
  std::vector<std::string> tags;
  for (int i = 0; i < 2000; ++i) tags.push_back("t" + std::to_string(i));
  tags.push_back("");
  codes_.clear();
  int resizes = 0;
  QObject::connect(box_, &UiLabelWidget::sigAdjustSize, [&] { ++resizes; });
  box_->SetTags(tags);
  EXPECT_EQ(10, Tags().size());
  EXPECT_EQ(QStringLiteral("t9"), Tags().back());
  EXPECT_EQ(Zh("the label is over 10"), ErrorText());
  EXPECT_EQ(1, std::count_if(codes_.begin(), codes_.end(), [](int code) { return code != 0; }));
  // The ten chips' own reports and resizes, not one per tag.
  EXPECT_LE(codes_.size(), 30u);
  EXPECT_LE(resizes, 30);
  EXPECT_EQ(10u, box_->GetTags().size());
  EXPECT_EQ(10, count_);
}

}  // namespace

// The marks of tasks on their way: which archive or part each is for, and
// for which member's database.
#include <gtest/gtest.h>

#include <vector>

#include "shell/TasksInFlight.h"

namespace {

using Kind = TasksInFlight::Kind;

// Distinct task addresses; the marks never touch the tasks themselves.
struct Tasks {
  char slots[4] = {};
  const Task* operator[](int i) const { return reinterpret_cast<const Task*>(&slots[i]); }
};

TEST(TasksInFlightTest, AMarkAnswersForItsIdAndKindUntilTaken) {
  TasksInFlight marks;
  Tasks tasks;
  marks.SetMember(7);
  marks.Add(tasks[0], 11, Kind::kCommit);
  marks.Add(tasks[1], 12, Kind::kOrder);
  EXPECT_TRUE(marks.Has(11, Kind::kCommit));
  EXPECT_FALSE(marks.Has(11, Kind::kOrder));
  EXPECT_FALSE(marks.Has(11, Kind::kEdit));
  EXPECT_FALSE(marks.Has(12, Kind::kCommit));
  EXPECT_TRUE(marks.Has(12, Kind::kOrder));

  TasksInFlight::Mark taken;
  EXPECT_TRUE(marks.Take(tasks[0], &taken));
  EXPECT_EQ(taken.id, 11);
  EXPECT_EQ(taken.kind, Kind::kCommit);
  EXPECT_EQ(taken.mid, 7);
  EXPECT_FALSE(marks.Has(11, Kind::kCommit));
  EXPECT_TRUE(marks.Has(12, Kind::kOrder));
  EXPECT_EQ(marks.Size(), 1u);
  EXPECT_TRUE(marks.Take(tasks[1], &taken));
}

// The archives a request holds are the current member's only, and each is
// let go with its request's answer.
TEST(TasksInFlightTest, HeldArchivesAreTheCurrentMembersUntilTheAnswer) {
  TasksInFlight marks;
  Tasks tasks;
  const auto holding = [](qint64 id, Kind kind, qint64 held) {
    TasksInFlight::Mark mark;
    mark.id = id;
    mark.kind = kind;
    mark.held = held;
    return mark;
  };
  marks.SetMember(7);
  marks.AddHolding(tasks[0], holding(11, Kind::kCommit, 11));
  marks.AddHolding(tasks[1], holding(41, Kind::kAddPart, 12));  // a part of archive 12
  marks.Add(tasks[2], 13, Kind::kAddress);                      // holds nothing
  EXPECT_EQ(marks.HeldArchives(), (std::set<qint64>{11, 12}));
  marks.SetMember(8);  // another member's ids are other archives
  EXPECT_TRUE(marks.HeldArchives().empty());
  marks.SetMember(7);
  EXPECT_TRUE(marks.Take(tasks[0]));
  EXPECT_EQ(marks.HeldArchives(), (std::set<qint64>{12}));
}

// A commit that looks its site archive up may find any of the member's:
// all of them are held until its answer, for that member only.
TEST(TasksInFlightTest, ALookingCommitHoldsEverySiteArchiveOfItsMemberUntilTheAnswer) {
  TasksInFlight marks;
  Tasks tasks;
  marks.SetMember(7);
  TasksInFlight::Mark commit;
  commit.id = 11;
  commit.kind = Kind::kCommit;
  commit.held = 11;
  marks.AddHolding(tasks[0], commit);  // its aid known, or a first commit
  EXPECT_FALSE(marks.HoldsEverySiteAid());
  commit.id = commit.held = 12;
  commit.looks_up = true;
  marks.AddHolding(tasks[1], commit);
  EXPECT_TRUE(marks.HoldsEverySiteAid());
  marks.SetMember(8);
  EXPECT_FALSE(marks.HoldsEverySiteAid());
  marks.SetMember(7);
  EXPECT_TRUE(marks.Take(tasks[1]));
  EXPECT_FALSE(marks.HoldsEverySiteAid());
  EXPECT_EQ(marks.HeldArchives(), (std::set<qint64>{11}));
}

TEST(TasksInFlightTest, ATaskWithoutAMarkIsAnsweredAndLeavesTakenUntouched) {
  TasksInFlight marks;
  Tasks tasks;
  marks.SetMember(7);
  marks.Add(tasks[0], 11, Kind::kEdit);
  TasksInFlight::Mark taken;
  taken.id = 99;
  EXPECT_TRUE(marks.Take(tasks[1], &taken));
  EXPECT_EQ(taken.id, 99);
  EXPECT_TRUE(marks.Take(tasks[1]));
  EXPECT_EQ(marks.Size(), 1u);
  EXPECT_TRUE(marks.Take(tasks[0], &taken));
  EXPECT_EQ(taken.id, 11);
  EXPECT_EQ(marks.Size(), 0u);
  // A second answer of the same task finds no mark left.
  taken.id = 99;
  EXPECT_TRUE(marks.Take(tasks[0], &taken));
  EXPECT_EQ(taken.id, 99);
}

TEST(TasksInFlightTest, AnotherMembersMarksAreNotAskedAboutAndTheirAnswersAreRefused) {
  TasksInFlight marks;
  Tasks tasks;
  marks.SetMember(7);
  marks.Add(tasks[0], 11, Kind::kCommit);
  marks.Add(tasks[1], 21, Kind::kAddress);
  // Another member logs in: their archive 11 is another archive.
  marks.SetMember(8);
  EXPECT_FALSE(marks.Has(11, Kind::kCommit));
  EXPECT_FALSE(marks.Has(21, Kind::kAddress));
  marks.Add(tasks[2], 11, Kind::kCommit);
  EXPECT_TRUE(marks.Has(11, Kind::kCommit));

  TasksInFlight::Mark taken;
  EXPECT_FALSE(marks.Take(tasks[0], &taken));
  EXPECT_EQ(taken.id, 11);
  EXPECT_EQ(taken.mid, 7);  // whose database the archive is in
  // The current member's own commit of their archive 11 is still marked.
  EXPECT_TRUE(marks.Has(11, Kind::kCommit));
  EXPECT_TRUE(marks.Take(tasks[2]));
  // The first member logs in again: their address is still on its way.
  marks.SetMember(7);
  EXPECT_TRUE(marks.Has(21, Kind::kAddress));
  EXPECT_TRUE(marks.Take(tasks[1]));
}

TEST(TasksInFlightTest, ANewFileMakesOnlyThatPartsAddressStale) {
  TasksInFlight marks;
  Tasks tasks;
  marks.SetMember(7);
  marks.Add(tasks[0], 21, Kind::kAddress);
  marks.Add(tasks[1], 22, Kind::kAddress);
  marks.Add(tasks[2], 21, Kind::kAddPart);
  marks.SetMember(8);
  marks.Add(tasks[3], 21, Kind::kAddress);
  marks.MarkAddressStale(21);
  // Only the current member's address for part 21 went stale.
  EXPECT_FALSE(marks.Has(21, Kind::kAddress));
  EXPECT_TRUE(marks.Has(21, Kind::kStaleAddress));
  marks.SetMember(7);
  EXPECT_TRUE(marks.Has(21, Kind::kAddress));
  EXPECT_TRUE(marks.Has(22, Kind::kAddress));
  EXPECT_TRUE(marks.Has(21, Kind::kAddPart));
  EXPECT_FALSE(marks.Has(21, Kind::kStaleAddress));

  marks.SetMember(8);
  TasksInFlight::Mark taken;
  EXPECT_TRUE(marks.Take(tasks[3], &taken));
  EXPECT_EQ(taken.kind, Kind::kStaleAddress);
}

}  // namespace

#include <gtest/gtest.h>
#include "platform/Thread.h"
TEST(Thread, Placeholder) { Thread t("x"); EXPECT_TRUE(t.Start()); }

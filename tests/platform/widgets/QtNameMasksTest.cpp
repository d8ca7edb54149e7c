// The file dialog's masks as Qt's dialog is given them.

#include "NameMasks.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(OpenDialogFilter, StarDotStarMatchesNamesWithoutADotToo) {
    EXPECT_EQ(QtNameMasks({"*.*"}), QStringList{"*"});
    EXPECT_EQ(QtNameMasks({"*.pwd", "*.*"}), (QStringList{"*.pwd", "*"}));
    EXPECT_EQ(QtNameMasks({"*.pwd"}), QStringList{"*.pwd"});
}

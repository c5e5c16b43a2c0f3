#include "model/Archive.h"
#include <gtest/gtest.h>
TEST(Archive, placeholder) { SUCCEED(); }

#include "model/FileNames.h"

#include <gtest/gtest.h>

using namespace glimra::model;

TEST(FileNames, everyNameComesBackByteForByteThroughText)
{
    const std::string names[] = {
        "plain.glm",
        "caf\xc3\xa9 \xe2\x98\x83 \xf0\x9f\x8e\xb5.glm", // valid UTF-8, one character beyond 16 bits
        "caf\xe9.glm",                                   // Latin-1
        "\xff\xfe\x80",                                  // bytes no UTF-8 sequence starts with
        "\xc0\xaf",                                      // an overlong '/'
        "\xed\xa0\x80",                                  // an encoded surrogate
        "\xf4\x90\x80\x80",                              // beyond Unicode
        "end\xe2\x98",                                   // a sequence cut short
    };
    for (const std::string& name : names)
        EXPECT_EQ(fileNameFromText(fileNameToText(name)), name) << name;
}

TEST(FileNames, validUtf8ReadsAsItsCharactersAndOtherBytesAsLoneSurrogates)
{
    EXPECT_EQ(fileNameToText("caf\xc3\xa9"), u"caf\u00e9");
    EXPECT_EQ(fileNameToText("\xf0\x9f\x8e\xb5"), u"\U0001F3B5");
    EXPECT_EQ(fileNameToText("caf\xe9"), u"caf\xdce9");
    // Typed text that no name gave still makes a name.
    EXPECT_EQ(fileNameFromText(u"a\xd800z"), "a\xef\xbf\xbdz");
}

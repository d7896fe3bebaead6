#include "platform/cp1252.h"

#include <gtest/gtest.h>

TEST(Cp1252, EveryByteRoundTripsAndTheHighRangeIsNotLatin1)
{
    std::string all;
    for (int i = 0; i < 256; ++i) all += char(i);
    EXPECT_EQ(platform::from_q(platform::to_q(all)), all);
    // 0x80 is the euro sign, 0x9F the capital Y with diaeresis, 0xB0 the degree sign
    EXPECT_EQ(platform::to_q("\x80").at(0).unicode(), 0x20AC);
    EXPECT_EQ(platform::to_q("\x9f").at(0).unicode(), 0x0178);
    EXPECT_EQ(platform::to_q("\xb0").at(0).unicode(), 0x00B0);
    EXPECT_EQ(platform::utf8_to_1252("Gau\xc3\x9f-Kr\xc3\xbcger \xe2\x82\xac"), "Gau\xdf-Kr\xfcger \x80");
    EXPECT_EQ(platform::from_q(QString::fromUtf8("\xe4\xb8\xad")), "?");
}

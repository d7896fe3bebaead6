/*
 * Checks core's conversions between little-endian byte strings and signed 16- and 32-bit integers,
 * and the line layout of hex_dump. The low byte comes first, so "\x34\x12" reads as 0x1234 = 4660,
 * and a set top bit gives a negative value.
 */
#include "core/bytes.h"

#include <gtest/gtest.h>

using namespace core;

TEST(Bytes, LittleEndianFields)
{
    EXPECT_EQ(bin_to_int("\xff\x7f"), 32767);
    EXPECT_EQ(bin_to_int(std::string("\x00\x80", 2)), -32768);
    EXPECT_EQ(bin_to_int("\x34\x12"), 4660);
    EXPECT_EQ(bin_to_long("\xff\xff\xff\xff"), -1);
    EXPECT_EQ(bin_to_long(std::string("\x00\x00\x00\x80", 4)), -2147483647 - 1);
    EXPECT_EQ(bin_to_long("\x78\x56\x34\x12"), 305419896);
    EXPECT_EQ(int_to_bin(-2), "\xfe\xff");
    EXPECT_EQ(long_to_bin(305419896), "\x78\x56\x34\x12");
}

TEST(Bytes, HexDumpLines)
{
    // Each byte is written as two hex digits and a blank, padded to 48 columns, then the text
    // between ">" and "<". In the text, bytes outside 32..122 show as 0xB0, so 0 and "{" look
    // alike there.
    EXPECT_EQ(hex_dump(std::string("\x41\x00\x7a", 3)), "41 00 7A " + std::string(39, ' ') + " >A\xb0z<");
    EXPECT_EQ(hex_dump(""), std::string(48, ' ') + " ><");
    std::string sixteen;
    for (int i = 0; i < 16; ++i) sixteen += char('a' + i);
    std::string line = "61 62 63 64 65 66 67 68 69 6A 6B 6C 6D 6E 6F 70  >abcdefghijklmnop<";
    EXPECT_EQ(hex_dump(sixteen), line + std::string(48, ' ') + " ><");
    EXPECT_EQ(hex_dump(sixteen + "{ "), line + "\r\n7B 20 " + std::string(42, ' ') + " >\xb0 <");
    std::string odd = {char(123), char(255), char(0), char(31), char(32), char(122)};
    std::string d = hex_dump(odd);
    EXPECT_EQ(d.substr(d.find('>')), ">\xb0\xb0\xb0\xb0 z<");
}

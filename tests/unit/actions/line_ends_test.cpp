#include "actions/line_ends.h"

#include <gtest/gtest.h>

namespace vaxo::actions {

TEST(LineEnds, CrLfPairsBecomeOneLineFeedAndBack)
{
    EXPECT_EQ(crlf_to_lf("a\r\nb\rc\n"), "a\nb\rc\n");
    EXPECT_EQ(to_crlf("a\nb\r\nc\rd"), "a\r\nb\r\nc\rd");
    EXPECT_EQ(to_crlf("a\r\r\n"), "a\r\r\n");
    EXPECT_EQ(to_crlf(""), "");
}

}

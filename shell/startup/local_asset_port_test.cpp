#include "shell/startup/local_asset_port.h"

#include <QString>
#include <gtest/gtest.h>

using vl::shell::localAssetPort;

TEST(LocalAssetPort, AcceptsOnlyPlainNumbersInTheAssetRange) {
    struct Case { const char* text; quint16 port; };
    const Case cases[] = {
        {"47871", 47871},
        {"47800", 47800},   // both ends of the range are inside
        {"47899", 47899},
        {"+47850", 47850},  // one leading plus is allowed
        {"047850", 47850},  // leading zeros are still a decimal number
        {"47799", 47821},
        {"47900", 47821},
        {"8080", 47821},
        {"0", 47821},
        {"65535", 47821},
        {"65536", 47821},   // does not fit in 16 bits
        {"4785000000000000000000", 47821},
        {"++47850", 47821},
        {"-47850", 47821},
        {"+", 47821},
        {"abc", 47821},
        {"", 47821},
        {" 47850", 47821},
        {"47850 ", 47821},
        {"47850a", 47821},
        {"0x47850", 47821},
        {"４７８５０", 47821},  // full-width digits are not ASCII decimal
    };
    for (const Case& c : cases)
        EXPECT_EQ(localAssetPort(QString::fromUtf8(c.text)), c.port) << '"' << c.text << '"';
}

#include "database/CDBConnection.h"

#include <gtest/gtest.h>

TEST(Connection, NewConnectionIsClosed) {
    CDBConnection c;
    EXPECT_FALSE(c.IsConnected());
    EXPECT_TRUE(c.Close());
}

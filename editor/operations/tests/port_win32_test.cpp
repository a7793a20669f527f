// Send to Port on Windows: the ports are opened by their own names.
#include "operations/port.h"

#include <gtest/gtest.h>

TEST(SendToPort, NamesAreOpenedAsTheyAre)
{
    for (const char* name : {"LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3", "COM4"})
        EXPECT_EQ(portDevicePath(name), name);
}

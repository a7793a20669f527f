// Send to Port on POSIX systems: the device files behind the names, and a
// device that is not ready.
#include "operations/port.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "core/tests/scratch.h"

TEST(SendToPort, NamesAreTheSerialAndPrinterDevices)
{
    EXPECT_EQ(portDevicePath("COM1"), "/dev/ttyS0");
    EXPECT_EQ(portDevicePath("COM4"), "/dev/ttyS3");
    EXPECT_EQ(portDevicePath("LPT1"), "/dev/lp0");
    EXPECT_EQ(portDevicePath("LPT3"), "/dev/lp2");
}

// A device that is not ready (here a pipe nobody reads) must not hold the
// window: nothing is sent and the command ends at once.
TEST(SendToPort, DeviceNotReadySendsNothingWithoutWaiting)
{
    Document doc;
    ASSERT_TRUE(ensureCapacity(doc, 10));
    doc.size = 10;
    ScratchDir dir;
    std::string fifo = dir.file("port_fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ::alarm(10);  // a waiting open ends the test instead of hanging it
    EXPECT_EQ(sendToPort(doc, fifo, 0, 10, nullptr, nullptr), 0u);
    ::alarm(0);
}


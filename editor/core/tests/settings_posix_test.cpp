// Where the settings file lives on POSIX systems.
#include "core/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "env_guard.h"

TEST(Settings, FileLocation)
{
    EnvGuard ini("VANTREL_INI"), xdg("XDG_CONFIG_HOME"), home("HOME");
    ::setenv("HOME", "/home/u", 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("VANTREL_INI");
    // Each variable is set only after the weaker one has been checked, which fixes the order
    // VANTREL_INI, then XDG_CONFIG_HOME, then HOME with .config added.
    EXPECT_EQ(settingsFilePath(), "/home/u/.config/VANtrel.ini");
    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(settingsFilePath(), "/cfg/VANtrel.ini");
    ::setenv("VANTREL_INI", "/tmp/portable.ini", 1);
    EXPECT_EQ(settingsFilePath(), "/tmp/portable.ini");
}

// Where the settings file lives on Windows, and its folder made on first save.
#include "core/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "env_guard.h"
#include "scratch.h"

TEST(SettingsWin32, FileLocation)
{
    EnvGuard ini("VANTREL_INI"), appData("APPDATA");
    ::setenv("APPDATA", "C:\\Users\\u\\AppData\\Roaming", 1);
    ::unsetenv("VANTREL_INI");
    // Without VANTREL_INI the file lives in a VANtrel folder under APPDATA, joined with
    // backslashes; when VANTREL_INI is set, it names the file itself.
    EXPECT_EQ(settingsFilePath(), "C:\\Users\\u\\AppData\\Roaming\\VANtrel\\VANtrel.ini");
    ::setenv("VANTREL_INI", "D:\\portable.ini", 1);
    EXPECT_EQ(settingsFilePath(), "D:\\portable.ini");
}

TEST(SettingsWin32, FirstSaveCreatesTheFolderInAppData)
{
    ScratchDir dir;
    EnvGuard ini("VANTREL_INI"), appData("APPDATA");
    ::setenv("APPDATA", dir.root.string().c_str(), 1);
    ::unsetenv("VANTREL_INI");
    const std::string path = settingsFilePath();
    EXPECT_EQ(path, dir.root.string() + "\\VANtrel\\VANtrel.ini");
    // The VANtrel folder does not exist yet under the fresh APPDATA, so this save must create it
    // before writing.
    ASSERT_TRUE(saveSettings(Settings{}, path));
    EXPECT_EQ(loadSettings(path).widths[0], 16);
    EXPECT_TRUE(std::filesystem::exists(dir.root / "VANtrel" / "VANtrel.ini"));
}

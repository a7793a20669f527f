/*
 * Checks the INI helpers on small texts. Lookups by section and key fall back to the given
 * default. Edits are compared as the whole rewritten text, so these cases fix where changed lines,
 * blank lines and comments end up.
 */
#include "core/ini.h"

#include <gtest/gtest.h>

TEST(Ini, LookupIgnoresCaseAndTrimsValues)
{
    IniFile ini;
    // The text mixes CRLF line ends, names and values padded with blanks, and a second [Settings]
    // section; each of these serves one case below.
    parseIni("; comment\r\n[Other]\r\nWidth=1\r\n[ settings ]\r\n  hex WIDTH =  24  \r\nEmpty=\r\n[Settings]\r\nLate=5\r\n", ini);
    struct Case { const char* section; const char* key; const char* value; } cases[] = {
        {"Settings", "Hex Width", "24"},
        {"SETTINGS", "hex width", "24"},
        {"Settings", "Width", "default"},     // another section's key
        {"Other", "width", "1"},
        {"Settings", "Empty", ""},
        {"Settings", "Late", "default"},      // only the first section of a name counts
        {"Missing", "Width", "default"},
    };
    for (const Case& c : cases) EXPECT_EQ(iniGet(ini, c.section, c.key, "default"), c.value) << c.section << "/" << c.key;
}

TEST(Ini, SetReplacesAppendsOrAddsTheSection)
{
    IniFile ini;
    parseIni("[Other]\nKeep=1\n\n[Settings]\n; note\nhex width=8\nCustom=x\n\n[Last]\nZ=9\n", ini);
    iniSet(ini, "Settings", "Hex Width", "16");
    iniSet(ini, "Settings", "Base", "2");
    iniSet(ini, "New", "A", "1");
    // The existing key keeps its place and takes the spelling given to iniSet. Base goes after
    // Custom, before the section's blank line, and [New] comes last after a blank line.
    EXPECT_EQ(iniText(ini),
              "[Other]\nKeep=1\n\n[Settings]\n; note\nHex Width=16\nCustom=x\nBase=2\n\n[Last]\nZ=9\n\n[New]\nA=1\n");

    IniFile empty;
    iniSet(empty, "Settings", "Base", "0");
    EXPECT_EQ(iniText(empty), "[Settings]\nBase=0\n");
}

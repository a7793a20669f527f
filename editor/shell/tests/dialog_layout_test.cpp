// The layout of every dialog template, in dialog units: each control inside
// its dialog, inside the group box it overlaps (below the box's caption and
// above its bottom border), and clear of every other control.
#include <algorithm>

#include "commands.h"
#include "dialog_tab_stops.h"
#include "shell.h"
#include "shell_fixture.h"

namespace {

struct Box {
    int left, top, right, bottom; // right and bottom excluded
};

// A drop list's height includes its open list; closed, it is one line.
Box boxOf(const DialogControl& c)
{
    const int height = c.kind == ControlDropList ? std::min(c.height, 14) : c.height;
    return {c.x, c.y, c.x + c.width, c.y + height};
}

// Overlaps the layout gives as it is: the About box's icon reaches 2 units
// into the line of the centred version text, which stays clear of it.
bool givenOverlap(const DialogTemplate& t, const DialogControl& a, const DialogControl& b)
{
    return std::string(t.name) == "ABOUT" && ((a.id == 908 && b.id == 104) || (a.id == 104 && b.id == 908));
}

bool overlap(const Box& a, const Box& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A group box's caption takes its first 8 units; its border runs along its edges.
bool insideGroup(const Box& c, const Box& group)
{
    return c.left > group.left && c.right < group.right && c.top >= group.top + 8 && c.bottom < group.bottom;
}

std::string describe(const DialogControl& c)
{
    return std::string(c.text ? c.text : "") + " (" + std::to_string(c.id) + ")";
}

void checkLayout(const DialogTemplate& t)
{
    SCOPED_TRACE(t.name);
    const Box dialog{0, 0, t.width, t.height};
    for (size_t i = 0; i < t.controls.size(); ++i) {
        const DialogControl& c = t.controls[i];
        const Box box = boxOf(c);
        EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.right <= dialog.right && box.bottom <= dialog.bottom)
            << describe(c) << " leaves the dialog";
        for (size_t k = 0; k < t.controls.size(); ++k) {
            const DialogControl& other = t.controls[k];
            if (k == i || !overlap(box, boxOf(other)) || givenOverlap(t, c, other)) continue;
            const bool cGroup = c.kind == ControlGroupBox, otherGroup = other.kind == ControlGroupBox;
            if (otherGroup && !cGroup) {
                EXPECT_TRUE(insideGroup(box, boxOf(other))) << describe(c) << " crosses the border of " << describe(other);
            } else if (!cGroup && !otherGroup && k > i) {
                ADD_FAILURE() << describe(c) << " overlaps " << describe(other);
            } else if (cGroup && otherGroup && k > i) {
                EXPECT_TRUE(insideGroup(boxOf(other), box) || insideGroup(box, boxOf(other)))
                    << describe(c) << " and " << describe(other) << " cross";
            }
        }
    }
}

} // namespace

TEST_F(ShellTest, EveryDialogKeepsItsControlsApart)
{
    std::vector<std::string> names;
    runOn(countingBytes(64), [&] {
        onCommand(127);  // variable length: Block Delete opens
        for (const DialogTabStops& dialog : dialogTabStops()) {
            onCommand(dialog.command);
            processEvents();
            names.push_back(dialog.name);
        }
        onCommand(CmdAbout);
        names.push_back("ABOUT");
    });
    for (const std::string& name : names) {
        DialogTemplate t;
        ASSERT_TRUE(recordedDialogTemplate(name, t)) << name << " was not opened";
        checkLayout(t);
    }
}

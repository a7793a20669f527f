/*
 * Builds and shows the About box. A fixed template lays out an icon, two labels left empty and
 * some static text. aboutProc fills the product and version labels when the dialog initialises,
 * and it ends the dialog on Close or Cancel. aboutVersionLine turns the three version numbers into
 * text, and commandAbout runs the dialog with no user data.
 */
#include "about.h"

#include "commands.h"
#include "editor_state.h"

namespace {

// The three parts printed by aboutVersionLine.
const long versionMajor = 3, versionMinor = 0, versionRelease = 21;

// IdClose and IdCancel are the item numbers the procedure reacts to; IdProduct and IdVersion are
// the empty labels it fills.
enum { IdClose = 1, IdCancel = 2, IdProduct = 103, IdVersion = 104 };

const DialogTemplate aboutTemplate = {
    "ABOUT", "About", 186, 188,
    {
        {908, ControlIcon, "VANtrelIcon", 22, 8, 21, 20},
        {IdProduct, ControlLabel, "", 48, 12, 98, 8},
        {IdVersion, ControlLabelCentre, "", 9, 26, 169, 8},
        {101, ControlLabelCentre, "Hex editor for files of any kind", 9, 38, 168, 8},
        {102, ControlLabelCentre, "Hex, octal, binary and decimal views", 9, 50, 168, 8},
        {106, ControlGroupBox, "Support", 5, 66, 175, 94},
        {105, ControlLabel,
         "VANtrel is developed together with the stereo-vision pipeline of the same project.\n\n"
         "Help Contents (Help menu) describes every command. Questions and problem reports "
         "go to the project's issue tracker; please give the version above.",
         10, 81, 165, 74},
        {IdClose, ControlDefaultButton, "Close", 74, 166, 36, 14, StyleTabStop},
    },
};

void aboutProc(Dialog* dialog, DialogEvent event, int item, void*) {
    // The labels are filled at DialogInit, before the box is shown; every later event is judged
    // only by its item number.
    if (event == DialogInit) {
        setDialogItemText(dialog, IdProduct, "VANtrel for Windows 32");
        setDialogItemText(dialog, IdVersion, aboutVersionLine());
        return;
    }
    // Closing the window arrives as Cancel; any other command is ignored.
    if (item == IdClose || item == IdCancel) endDialog(dialog, IdClose);
}

}  // namespace

std::string aboutVersionLine() {
    // %02ld pads only the release: 21 stays "21", while 5 would print as "3.0.05".
    return formatText("Version: %ld.%ld.%02ld", versionMajor, versionMinor, versionRelease);
}

void commandAbout() { runDialog(aboutTemplate, aboutProc, nullptr); }

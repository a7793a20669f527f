// State shared by the files of the headless backend.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "headless.h"

namespace headless_internal {

struct Pixel {
    char character = ' ';
    bool line = false;
    Colour foreground = colourBlack;
    Colour background = colourWhite;
};

struct ValueBox {
    std::string text;
    int x = 0, y = 0, width = 0, height = 0;
    FontId font = FontOem;
    bool selected = false; // the whole text is selected: typing replaces it
};

enum PostedEvent { PostedSize, PostedClose, PostedPaint };

struct ChooserAnswer {
    bool confirm;
    std::string path;
};

struct Metrics {
    int charWidth = 8;
    int lineHeight = 16;
};

struct Headless {
    // scripted user
    std::deque<int> messageAnswers;
    std::deque<ChooserAnswer> chooserAnswers;
    std::map<std::string, std::deque<std::vector<DialogAction>>> dialogActions;
    FILE* echo = nullptr;
    std::function<void()> driver;

    // records
    std::vector<RecordedMessage> messages;
    std::vector<BeepKind> beeps;
    std::vector<RecordedChooser> choosers;
    std::vector<std::string> dialogs;
    std::map<std::string, DialogTemplate> templates; // the last opened of each name
    std::vector<int> dialogFocus;
    std::map<int, std::pair<std::string, bool>> openedItems;
    std::vector<std::string> problems;
    int helpShown = 0;
    int secondInstances = 0;
    bool waitCursor = false;
    int progressUpdates = 0;      // progressUpdate calls since the last reset
    int progressShown = 0;        // of those, with the window shown
    int progressCancelAt = -1;    // the update (counted from 0) that answers Cancel
    int progressSeen = 0;         // updates of the command that runs

    // window
    bool exists = false;
    bool minimised = false;
    std::string caption;
    int x = 0, y = 0, clientWidth = 0, clientHeight = 0;
    int scrollMin = 0, scrollMax = 100, scrollPos = 0;
    int hRange = 0, hPage = 0, hPos = 0;
    bool hShown = false; // the horizontal scroll bar, below the client area
    int pixelsPerInch = 96;
    int areaX = 0, areaY = 0, areaWidth = 16384, areaHeight = 16384;
    std::vector<MenuEntry> menu;
    std::map<int, bool> checked;
    std::map<int, bool> enabled;
    std::map<int, ValueBox> boxes;
    int focus = 0;
    std::deque<PostedEvent> posted;
    bool quit = false;
    int exitCode = 0;

    // drawing
    Metrics metrics[3];
    FontId font = FontOem;
    std::vector<Pixel> pixels;   // empty while the screen is not kept
    bool keepScreen = true;
    DrawCounts counts{};

    // clipboard
    bool hasPrivate = false, hasText = false;
    std::vector<uint8_t> privateBytes, textBytes;
};

Headless& hl();
const Metrics& currentMetrics();
// Resizes the client area, keeping what was drawn at the top left.
void resizeSurface(int width, int height);
Pixel* pixelAt(int x, int y);
// Queues an event for processEvents.
void post(PostedEvent event);

} // namespace headless_internal

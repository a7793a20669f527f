// The tab stops of every dialog of the editor in the order Tab visits them:
// the order of the layout, top to bottom and left to right, one stop per
// radio group. Shared by the headless and the Qt tests.
#pragma once

#include <vector>

struct TabStop {
    int first, last;  // one control (first == last), or a radio group first … last
};

struct DialogTabStops {
    const char* name;  // template name
    int command;       // the command that opens it
    std::vector<TabStop> stops;
};

inline const std::vector<DialogTabStops>& dialogTabStops()
{
    static const std::vector<DialogTabStops> table = {
        {"Find", 201,
         {{101, 101}, {103, 104}, {106, 107}, {109, 110}, {112, 121}, {515, 517}, {122, 122}, {1, 1}, {2, 2}}},
        {"Replace", 204,
         {{101, 101}, {123, 123}, {103, 104}, {106, 107}, {109, 110}, {112, 121}, {515, 517}, {124, 124},
          {122, 122}, {1, 1}, {2, 2}}},
        {"Goto", 240, {{102, 102}, {104, 105}, {107, 108}, {2, 2}, {1, 1}}},
        {"SetDisplayWidth", 503, {{101, 101}, {1, 1}, {2, 2}}},
        {"BlockFill", 408,
         {{103, 103}, {104, 105}, {102, 102}, {106, 107}, {101, 101}, {112, 121}, {1, 1}, {2, 2}}},
        {"BlockDelete", 409, {{103, 103}, {104, 105}, {102, 102}, {106, 107}, {1, 1}, {2, 2}}},
        // Two columns: the left one first.
        {"ASCII_Export", 301,
         {{101, 101}, {104, 105}, {102, 102}, {106, 107}, {103, 103}, {108, 109}, {112, 119}, {1003, 1003},
          {1007, 1007}, {1008, 1008}, {110, 110}, {120, 120}, {1000, 1000}, {1001, 1001}, {1002, 1002},
          {121, 123}, {1, 1}, {2, 2}}},
        // With Entire File clear, so that the range fields take part.
        {"SendPort", 501,
         {{108, 108}, {109, 109}, {103, 103}, {104, 105}, {102, 102}, {106, 107}, {1, 1}, {2, 2}}},
        {"HexPrint", 506,
         {{108, 108}, {103, 103}, {104, 105}, {102, 102}, {106, 107}, {1, 1}, {2, 2}}},
    };
    return table;
}

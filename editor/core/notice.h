// What the shell should show the user after a core operation. The core never
// opens a message box or beeps itself: it fills a Notice and the shell shows it
// through the platform layer in one call.
#pragma once

#include <string>

enum class NoticeIcon { None, Warning, Error, Question, Information };
enum class NoticeBeep { None, Default, Exclamation };

struct Notice {
    std::string text;                 // empty: nothing to show
    std::string caption;
    NoticeIcon icon = NoticeIcon::None;
    NoticeBeep beep = NoticeBeep::None;
    bool ownerIsMainWindow = false;   // false: the box has no owner window
};

inline bool hasNotice(const Notice& n) { return !n.text.empty(); }

inline Notice makeNotice(std::string text, std::string caption, NoticeIcon icon,
                         NoticeBeep beep, bool ownerIsMainWindow)
{
    Notice n;
    n.text = std::move(text);
    n.caption = std::move(caption);
    n.icon = icon;
    n.beep = beep;
    n.ownerIsMainWindow = ownerIsMainWindow;
    return n;
}

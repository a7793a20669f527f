/*
 * Parses a script of user actions and replays it against the editor through the headless backend.
 * parseBatchScript splits each line into verb, words and rest, and rejects it unless checkLine
 * accepts it. Because of that check, Runner::run can parse the same words again without testing
 * the results. runBatch runs the leading answer lines first, so prompts shown at start-up find
 * their answers queued. It then hands the remaining lines to a Runner, which the headless driver
 * calls from inside editorMain. Consecutive dialog lines for the same dialog are collected and
 * queued together by flushDialog.
 */
#include "batch.h"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <strings.h>

#include "headless.h"
#include "printer_headless.h"
#include "shell.h"

namespace {

// Maps a word of the script, compared without case, to an integer code; used for key names, scroll
// codes and message-box answers.
struct NamedKey {
    const char* name;
    int key;
};

// Several names can give one key, as "PgUp" and "PageUp" do. "Space" gives ' ', which could never
// be a word of its own because lines are split at spaces.
const NamedKey namedKeys[] = {
    {"Up", KeyUp}, {"Down", KeyDown}, {"Left", KeyLeft}, {"Right", KeyRight},
    {"PgUp", KeyPageUp}, {"PageUp", KeyPageUp}, {"PgDn", KeyPageDown}, {"PageDown", KeyPageDown},
    {"Home", KeyHome}, {"End", KeyEnd}, {"Ins", KeyInsert}, {"Insert", KeyInsert},
    {"Del", KeyDelete}, {"Delete", KeyDelete}, {"Tab", KeyTab}, {"Enter", KeyEnter},
    {"Return", KeyEnter}, {"Esc", KeyEscape}, {"Escape", KeyEscape}, {"Backspace", KeyBackspace},
    {"Minus", '-'}, {"Space", ' '},
};

// A scroll word may be one of these names or a plain number (see checkLine and run).
const NamedKey scrollCodes[] = {
    {"lineup", ScrollLineUp}, {"linedown", ScrollLineDown}, {"pageup", ScrollPageUp},
    {"pagedown", ScrollPageDown}, {"thumbposition", ScrollThumbPosition},
    {"thumbtrack", ScrollThumbTrack}, {"top", ScrollTop}, {"bottom", ScrollBottom},
    {"endscroll", ScrollEnd},
};

// Answer words are compared without case, unlike the "printer" verb, which compares its words
// exactly.
const NamedKey answers[] = {
    {"ok", AnswerOk}, {"cancel", AnswerCancel}, {"yes", AnswerYes}, {"no", AnswerNo},
};

// Linear search in which the first match wins; `value` is left untouched when nothing matches.
bool lookUp(const NamedKey* table, size_t count, const std::string& name, int& value)
{
    for (size_t i = 0; i < count; ++i)
        if (strcasecmp(table[i].name, name.c_str()) == 0) {
            value = table[i].key;
            return true;
        }
    return false;
}

// strtol with base 0 accepts decimal, 0x hex and leading-0 octal, so "0x1F" gives 31 and "017"
// gives 15. Any character left over, as in "12a", fails the parse. Empty text is rejected before
// the call.
bool parseNumber(const std::string& text, long& value)
{
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 0);
    return *end == '\0';
}

// "Alt+G", "Ctrl+End", "F2", "Shift+Tab", "a", "7", "-".
bool parseKey(const std::string& text, int& key, unsigned& modifiers)
{
    // Modifiers are peeled off from the left at each '+'. For example, "Shift+Alt+g" gives
    // ModShift|ModAlt and key 'G'. Modifiers are reset on each call, so they never carry over from
    // the previous key.
    modifiers = 0;
    std::string rest = text;
    for (;;) {
        size_t plus = rest.find('+');
        // The loop stops when no '+' is left or when the '+' is the last character. That remainder
        // is then judged as the key: "+" alone or "Ctrl+" fails.
        if (plus == std::string::npos || plus + 1 == rest.size()) break;
        std::string prefix = rest.substr(0, plus);
        if (strcasecmp(prefix.c_str(), "Ctrl") == 0) modifiers |= ModCtrl;
        else if (strcasecmp(prefix.c_str(), "Alt") == 0) modifiers |= ModAlt;
        else if (strcasecmp(prefix.c_str(), "Shift") == 0) modifiers |= ModShift;
        else return false;
        rest = rest.substr(plus + 1);
    }
    if (rest.size() == 1) {
        char c = rest[0];
        // Lower-case letters fold to upper case, so "a" and "A" both give 'A'. Only letters,
        // digits and '-' are accepted as single characters.
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-') {
            key = c;
            return true;
        }
        return false;
    }
    // "F1" to "F12" map onto consecutive codes from KeyF1, so "F10" gives KeyF1 + 9. More than
    // three characters never takes this path.
    if ((rest[0] == 'F' || rest[0] == 'f') && rest.size() <= 3) {
        long n = 0;
        if (parseNumber(rest.substr(1), n) && n >= 1 && n <= 12) {
            key = KeyF1 + int(n) - 1;
            return true;
        }
    }
    // Anything else must be one of namedKeys, compared without case.
    return lookUp(namedKeys, std::size(namedKeys), rest, key);
}

// C-like escapes in typed text: \\ \n \r \t \e \xHH.
std::string unescape(const std::string& text)
{
    // A backslash that is the last character is copied as it is. An unknown escape keeps only its
    // second character, so "\\" gives one backslash and "\q" gives "q".
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char c = text[++i];
        switch (c) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'e': out += '\x1b'; break;
        case 'x': {
            // substr stops at the end of the text, so at most two characters follow the x. `i`
            // skips exactly as many as were taken: "\x41" gives 'A'.
            std::string hex = text.substr(i + 1, 2);
            out += char(std::strtol(hex.c_str(), nullptr, 16));
            i += hex.size();
            break;
        }
        default: out += c; break;
        }
    }
    return out;
}

bool parseButton(const std::string& word, MouseButton& button)
{
    // Only "left" and "right", compared without case; `button` is left untouched otherwise.
    if (strcasecmp(word.c_str(), "left") == 0) button = MouseLeft;
    else if (strcasecmp(word.c_str(), "right") == 0) button = MouseRight;
    else return false;
    return true;
}

unsigned clickModifiers(const std::vector<std::string>& words, size_t from)
{
    unsigned modifiers = 0;
    // Every word from `from` on is read: "ctrl" and "shift" set bits, and any other word is
    // ignored. So "click left 3 4 ctrl x shift" gives ModCtrl|ModShift.
    for (size_t i = from; i < words.size(); ++i)
        if (strcasecmp(words[i].c_str(), "ctrl") == 0) modifiers |= ModCtrl;
        else if (strcasecmp(words[i].c_str(), "shift") == 0) modifiers |= ModShift;
    return modifiers;
}

// Checks one line; `why` says what is wrong.
bool checkLine(const BatchLine& line, std::string& why)
{
    // Checks each verb's words in the same shape Runner::run reads them, which is why run can
    // ignore parse results. `return why = ..., false` assigns the message and yields false. n,
    // value, modifiers and button are only scratch outputs.
    const std::vector<std::string>& w = line.words;
    const std::string& v = line.verb;
    long n = 0;
    int value = 0;
    unsigned modifiers = 0;
    MouseButton button;
    if (v == "key") {
        if (w.empty()) return why = "key needs a key name", false;
        // Every word must be a key, since each one is pressed in turn: "key Tab Alt+G" presses two
        // keys.
        for (const std::string& k : w)
            if (!parseKey(k, value, modifiers)) return why = "unknown key " + k, false;
        return true;
    }
    // Text comes from `rest`, so its inner spaces are kept; only emptiness is checked here.
    if (v == "type") return line.rest.empty() ? (why = "type needs text", false) : true;
    if (v == "char") {
        // Exactly one number in 0 ... 255, in any base parseNumber accepts, so "0x41" passes.
        if (w.size() != 1 || !parseNumber(w[0], n) || n < 0 || n > 255)
            return why = "char needs a code 0 ... 255", false;
        return true;
    }
    if (v == "click" || v == "clickxy") {
        long m = 0;
        // Bounded like resize, so that the pixel arithmetic stays in range.
        if (w.size() < 3 || !parseButton(w[0], button) || !parseNumber(w[1], n) || !parseNumber(w[2], m) ||
            n < 0 || m < 0 || n > 16384 || m > 16384)
            return why = v + " needs left|right and two numbers from 0 to 16384", false;
        return true;
    }
    if (v == "command") {
        // Any number passes; in onCommand an id with no handler does nothing.
        if (w.size() != 1 || !parseNumber(w[0], n)) return why = "command needs a number", false;
        return true;
    }
    if (v == "scroll" || v == "hscroll") {
        // The first word is a scroll name or a number, and an optional second word gives the
        // position; further words are ignored.
        if (w.empty() || (!lookUp(scrollCodes, std::size(scrollCodes), w[0], value) && !parseNumber(w[0], n)))
            return why = "unknown scroll code", false;
        if (w.size() > 1 && !parseNumber(w[1], n)) return why = "scroll position must be a number", false;
        return true;
    }
    if (v == "answer") {
        if (w.size() != 1 || !lookUp(answers, std::size(answers), w[0], value))
            return why = "answer needs ok, cancel, yes or no", false;
        return true;
    }
    if (v == "chooser") return line.rest.empty() ? (why = "chooser needs a path", false) : true;
    if (v == "cancel-progress") {
        // With no word, run uses update number 0.
        if (w.size() > 1 || (w.size() == 1 && (!parseNumber(w[0], n) || n < 0 || n > 1000000)))
            return why = "cancel-progress takes an update number from 0", false;
        return true;
    }
    if (v == "printer") {
        // The comparison is exact, so "OK" is rejected here.
        if (w.size() != 1 || (w[0] != "ok" && w[0] != "cancel")) return why = "printer needs ok or cancel", false;
        return true;
    }
    if (v == "print-record") return line.rest.empty() ? (why = "print-record needs a path", false) : true;
    // Verbs that take no arguments; extra words are not checked.
    if (v == "chooser-cancel" || v == "minimise" || v == "restore" || v == "close" ||
        v == "close-session")
        return true;
    if (v == "resize") {
        long h = 0;
        // Bounded like a screen, so that the drawing surface can be allocated.
        if (w.size() != 2 || !parseNumber(w[0], n) || !parseNumber(w[1], h) || n < 0 || h < 0 ||
            n > 16384 || h > 16384)
            return why = "resize needs width and height from 0 to 16384", false;
        return true;
    }
    if (v == "dialog") {
        // Form: dialog NAME ACTION ..., where the third word onwards depends on the action.
        if (w.size() < 2) return why = "dialog needs a name and an action", false;
        const std::string& action = w[1];
        if (action == "ok" || action == "cancel") return true;
        if (action == "key") {
            if (w.size() < 3) return why = "dialog key needs a key name", false;
            for (size_t i = 2; i < w.size(); ++i)
                if (!parseKey(w[i], value, modifiers)) return why = "unknown key " + w[i], false;
            return true;
        }
        // The third word only proves text is present; run takes the text from `rest` after two
        // words.
        if (action == "type") return w.size() < 3 ? (why = "dialog type needs text", false) : true;
        // The item number is checked before the action is known, so an unknown action without a
        // number gets this message instead of the one below.
        if (w.size() < 3 || !parseNumber(w[2], n)) return why = "dialog " + action + " needs an item number", false;
        if (action == "check" || action == "uncheck" || action == "click") return true;
        // text and select also take the text after the item number, from `rest`.
        if (action == "text" || action == "select") return true;
        return why = "unknown dialog action " + action, false;
    }
    // Reached by any verb not listed above.
    why = "unknown action " + v;
    return false;
}

// The text after the first `count` words of a line (keeps its spaces).
std::string textAfterWords(const std::string& text, int count)
{
    // Only spaces separate words here. Each of `count` words is skipped along with its leading
    // spaces, then exactly one space is skipped. For "main type  a b" with count 2, the result is
    // " a b", keeping the second space.
    size_t i = 0;
    for (int k = 0; k < count; ++k) {
        while (i < text.size() && text[i] == ' ') ++i;
        while (i < text.size() && text[i] != ' ') ++i;
    }
    if (i < text.size()) ++i; // the one separating space
    return text.substr(i);
}

// The pages printed so far, as text, to a file the script names.
void writePrintRecord(const std::string& path)
{
    // When the file cannot be opened nothing is written and no error is reported.
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return;
    // Each job is written as a "=== name" line followed by its text, in binary mode so line ends
    // are not translated.
    for (const RecordedPrintJob& job : recordedPrintJobs()) {
        std::string text = "=== " + job.documentName + "\n" + printJobText(job);
        std::fwrite(text.data(), 1, text.size(), out);
    }
    std::fclose(out);
}

// Carries state across the headless driver's call. `lines` points at the lines left after the
// leading answers. `done` counts lines fully run, and `started` records that the driver was
// called. pendingDialog and pendingActions collect dialog lines until they are queued.
struct Runner {
    const std::vector<BatchLine>* lines = nullptr;
    size_t done = 0;
    bool started = false;
    std::string pendingDialog;
    std::vector<DialogAction> pendingActions;

    // Queues the collected actions for the named dialog once, then empties both fields; with no
    // pending dialog it queues nothing.
    void flushDialog()
    {
        if (!pendingDialog.empty()) queueDialogActions(pendingDialog, pendingActions);
        pendingDialog.clear();
        pendingActions.clear();
    }

    // Expects a line that passed checkLine, so the needed words exist and parse results are not
    // tested.
    void run(const BatchLine& line)
    {
        const std::vector<std::string>& w = line.words;
        const std::string& v = line.verb;
        long n = 0, m = 0;
        int value = 0;
        unsigned modifiers = 0;
        MouseButton button = MouseLeft;
        if (v == "dialog") {
            // A line for another dialog first queues the previous dialog's actions; lines for the
            // same name keep appending.
            if (w[0] != pendingDialog) flushDialog();
            pendingDialog = w[0];
            const std::string& action = w[1];
            if (action == "ok" || action == "cancel") {
                // ok and cancel become clicks on item AnswerOk or AnswerCancel.
                pendingActions.push_back({ActionClick, action == "ok" ? AnswerOk : AnswerCancel, ""});
                return;
            }
            if (action == "key") {
                for (size_t i = 2; i < w.size(); ++i) {
                    // One ActionKey is added per key word, each with its own modifiers.
                    parseKey(w[i], value, modifiers);
                    pendingActions.push_back({ActionKey, value, "", modifiers});
                }
                return;
            }
            if (action == "type") {
                // Escapes are applied to everything after "NAME type ".
                pendingActions.push_back({ActionType, 0, unescape(textAfterWords(line.rest, 2))});
                return;
            }
            parseNumber(w[2], n);
            // For "dlg text 5 hello", the item is 5 and the text is "hello". Any action not named
            // in the chain gets ActionSelect, and checkLine lets only select reach that case.
            std::string text = unescape(textAfterWords(line.rest, 3));
            DialogActionKind kind = action == "text"    ? ActionSetText
                                    : action == "check" ? ActionCheck
                                    : action == "uncheck" ? ActionUncheck
                                    : action == "click" ? ActionClick
                                                        : ActionSelect;
            pendingActions.push_back({kind, int(n), text});
            return;
        }
        // Any other verb first queues pending dialog actions, so they are in place before this
        // line is carried out.
        flushDialog();
        if (v == "key") {
            for (const std::string& k : w) {
                parseKey(k, value, modifiers);
                pressKey(value, modifiers);
            }
        } else if (v == "type") {
            typeText(unescape(line.rest));
        } else if (v == "char") {
            parseNumber(w[0], n);
            // checkLine keeps n in 0 ... 255, so the cast keeps its value.
            typeChar(static_cast<unsigned char>(n));
        } else if (v == "click" || v == "clickxy") {
            parseButton(w[0], button);
            parseNumber(w[1], n);
            parseNumber(w[2], m);
            // click passes the numbers to clickCell and clickxy passes them to clickAt; words from
            // the fourth one on give the modifiers.
            if (v == "click")
                clickCell(button, int(n), int(m), clickModifiers(w, 3));
            else
                clickAt(button, int(n), int(m), clickModifiers(w, 3));
        } else if (v == "command") {
            parseNumber(w[0], n);
            onCommand(int(n));
            // Only the command verb calls processEvents after acting.
            processEvents();
        } else if (v == "scroll" || v == "hscroll") {
            // A scroll name is tried first, and otherwise the number is the code. The position
            // stays 0 when no second word is given.
            if (!lookUp(scrollCodes, std::size(scrollCodes), w[0], value)) {
                parseNumber(w[0], n);
                value = int(n);
            }
            if (w.size() > 1) parseNumber(w[1], m);
            if (v == "scroll") scrollBar(value, int(m));
            else scrollHorizontally(value, int(m));
        } else if (v == "answer") {
            lookUp(answers, std::size(answers), w[0], value);
            queueMessageAnswer(value);
        } else if (v == "chooser") {
            // The path is the whole `rest`, spaces included.
            queueChooserAnswer(true, line.rest);
        } else if (v == "chooser-cancel") {
            queueChooserAnswer(false);
        } else if (v == "cancel-progress") {
            if (!w.empty()) parseNumber(w[0], n);
            queueProgressCancel(int(n));
        } else if (v == "printer") {
            // "ok" gives true; "cancel", the only other word checkLine allows, gives false.
            queuePrinterAnswer(w[0] == "ok");
        } else if (v == "print-record") {
            writePrintRecord(line.rest);
        } else if (v == "resize") {
            parseNumber(w[0], n);
            parseNumber(w[1], m);
            resizeClient(int(n), int(m));
        } else if (v == "minimise") {
            minimiseWindow();
        } else if (v == "restore") {
            restoreWindow();
        } else if (v == "close" || v == "close-session") {
            // Both verbs close the window; the flag is true only for close-session.
            closeWindow(v == "close-session");
        }
    }

    // Called by the headless driver from inside editorMain. It stops before a line once the window
    // is gone, leaving `done` as the count of lines run, which runBatch uses to name the first
    // line not reached. Pending dialog actions are flushed here only when every line ran.
    void operator()()
    {
        started = true;
        for (const BatchLine& line : *lines) {
            if (!headlessWindowExists()) return;
            run(line);
            ++done;
        }
        flushDialog();
    }
};

// Does the line only give an answer for later (it needs no window)?
bool isAnswerLine(const BatchLine& line)
{
    // These verbs only queue a response for later, so runBatch can run them before editorMain
    // starts.
    return line.verb == "answer" || line.verb == "chooser" || line.verb == "chooser-cancel" ||
           line.verb == "cancel-progress" ||
           line.verb == "dialog" || line.verb == "printer";
}

} // namespace

bool parseBatchScript(const std::string& script, std::vector<BatchLine>& lines, std::string& error)
{
    // Lines are numbered from 1, counting blank and comment lines, so messages match the file.
    std::istringstream in(script);
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        // Drops the '\r' of a CRLF line end.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        size_t start = text.find_first_not_of(" \t");
        // Leading spaces and tabs are skipped; lines that are then empty or begin with '#' are
        // skipped.
        if (start == std::string::npos || text[start] == '#') continue;
        text = text.substr(start);
        BatchLine line;
        line.number = number;
        // Only a space ends the verb, while the words are split at any whitespace. For example, "
        // key Alt+G Down" gives verb "key", rest "Alt+G Down" and words Alt+G and Down.
        size_t space = text.find(' ');
        line.verb = text.substr(0, space);
        line.rest = space == std::string::npos ? std::string() : text.substr(space + 1);
        std::istringstream words(line.rest);
        for (std::string word; words >> word;) line.words.push_back(word);
        std::string why;
        // Parsing stops at the first bad line; lines accepted before it stay in `lines`.
        if (!checkLine(line, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        lines.push_back(line);
    }
    return true;
}

int runBatch(const std::string& script, const std::string& file, FILE* out, FILE* err)
{
    std::vector<BatchLine> lines;
    std::string error;
    // A script that does not parse never starts the editor.
    if (!parseBatchScript(script, lines, error)) {
        std::fprintf(err, "vantrel-batch: %s\n", error.c_str());
        return 1;
    }
    headlessReset();
    headlessKeepScreen(false);
    headlessEchoMessages(out);
    // Answers before the first action are for start-up (its chooser, for instance).
    Runner runner;
    size_t first = 0;
    while (first < lines.size() && isAnswerLine(lines[first])) runner.run(lines[first++]);
    // Queues any dialog actions among the leading lines before the editor starts.
    runner.flushDialog();
    std::vector<BatchLine> actions(lines.begin() + long(first), lines.end());
    // Points into the local vector `actions`, which lives until runBatch returns, past editorMain.
    runner.lines = &actions;
    // The driver holds `runner` by reference and is cleared right after editorMain returns.
    headlessSetDriver([&runner] { runner(); });
    editorMain(file);
    headlessSetDriver(nullptr);
    headlessEchoMessages(nullptr);

    // Complete only if the driver ran and finished every line. Otherwise `done` is below the
    // count, and actions[done] is the line never run.
    bool complete = runner.started && runner.done == actions.size();
    if (!runner.started)
        std::fprintf(err, "vantrel-batch: the editor did not start on %s\n", file.c_str());
    else if (!complete)
        std::fprintf(err, "vantrel-batch: the editor closed before line %d\n",
                     actions[runner.done].number);
    // Script problems and unused answers are reported in every case, and either one makes the
    // status 1.
    for (const std::string& problem : scriptProblems())
        std::fprintf(err, "vantrel-batch: %s\n", problem.c_str());
    int unused = unusedScriptAnswers();
    if (unused > 0) std::fprintf(err, "vantrel-batch: %d answer(s) never asked for\n", unused);
    return complete && scriptProblems().empty() && unused == 0 ? 0 : 1;
}

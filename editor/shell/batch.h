// Batch mode: the editor run on a file by a script of user actions, with the
// headless backend. The script language is described in BATCH.md.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct BatchLine {
    int number;               // line number in the script, for messages
    std::string verb;         // key, type, char, click, clickxy, command, scroll, answer, ...
    std::vector<std::string> words;  // the words after the verb
    std::string rest;         // everything after the verb and one space (for "type")
};

// Splits a script into lines and checks each verb and its arguments. False,
// with `error` naming the line, at the first line that cannot be run.
bool parseBatchScript(const std::string& script, std::vector<BatchLine>& lines, std::string& error);

// Runs the editor on `file` with the script; message boxes go to `out`,
// problems to `err`. Returns 0 when the whole script ran as written, 1 otherwise.
int runBatch(const std::string& script, const std::string& file, FILE* out, FILE* err);

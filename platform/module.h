// What a program hands the platform about itself: its identity and its
// resources (string table, bitmaps, dialog templates, help files), and its
// entry routine.
#pragma once

#include <cstddef>

#include "platform/types.h"

struct StringResource {
    UINT id;
    const char* text;  // Windows-1252
};

// A device-independent bitmap as stored in a module: the 40-byte header, the
// colour table and the rows, without the 14-byte file header.
struct BitmapResource {
    const char* name;  // matched without regard to case
    const BYTE* dib;
    std::size_t size;
};

struct DialogItemTemplate {
    int id;
    const char* className;  // "STATIC", "EDIT" or "BUTTON"
    const char* text;
    DWORD style;            // WS_ and control styles
    std::int16_t x, y, cx, cy;  // dialog units
};

struct DialogTemplate {
    WORD id;
    DWORD style;
    std::int16_t x, y, cx, cy;  // dialog units
    const char* caption;
    const char* fontName;
    int pointSize;
    const DialogItemTemplate* items;
    std::size_t itemCount;
};

// A help file that the help engine shows topics of, in its text form: a line
// "#<context> <title>" begins a topic, and the lines up to the next one are
// its paragraphs (see platform/core/help/help_file.cpp).
struct HelpFileResource {
    const char* name;  // e.g. "control.hlp", matched without regard to case
    const char* text;  // Windows-1252
    std::size_t size;
};

struct ModuleDefinition {
    const char* moduleName;   // e.g. "DADARERU"
    const char* description;  // e.g. "SCRNSAVE :..."
    const char* const* exports;  // exported procedure names, ends with nullptr
    const StringResource* strings;
    std::size_t stringCount;
    const BitmapResource* bitmaps;
    std::size_t bitmapCount;
    const DialogTemplate* dialogs;
    std::size_t dialogCount;
    const HelpFileResource* helpFiles;
    std::size_t helpFileCount;
};

// Makes a module known to the platform; the result is its instance handle.
HINSTANCE RegisterModule(const ModuleDefinition& module);

// Provided by the program: its module definition and its entry routine, which
// the process start-up calls once with the command line (arguments joined by
// single blanks). The result is the process's exit code.
const ModuleDefinition& ProgramModule();
int SaverMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showState);

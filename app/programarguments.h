#pragma once

// The forms of the command line, as "--help" prints them.
const char *usageText();

// Exit code of a command line the program does not understand.
constexpr int kUsageErrorExitCode = 64;

// Whether `argument`, the first one on the command line, looks like an
// option ("-" first) but is none the program knows: not "--help", not
// "--version", not "--history", not "--restore" and not "-b" immediately
// followed by a project name. Such an argument is a typing error; it must never be taken for a
// project file.
bool isUnknownOption(const char *argument);

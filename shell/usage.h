// What --help and --version print.
#pragma once

#include <cstdio>

void PrintUsage(std::FILE* out);
void PrintVersion(std::FILE* out);

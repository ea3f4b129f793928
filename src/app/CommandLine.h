#pragma once

#include <optional>

// The two options every command on Debian answers, before any window or display is needed.
namespace CommandLine {

// "--help" prints a short usage and "--version" the program's name and version, on standard output;
// both give exit code 0. Anything else on the command line is ignored (the program takes none):
// nullopt, and the program starts as usual.
std::optional<int> answer(int argc, const char* const* argv);

} // namespace CommandLine

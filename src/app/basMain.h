#pragma once

// The program's entry point after the application object exists; gives the process's exit code.
namespace basMain {
int Main();
}

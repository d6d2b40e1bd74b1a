#pragma once

// The program body: starts the application, the data module and the main window, runs the
// message loop and frees them in reverse order. Returns the process's exit code.
int ProgramMain(int argc, char** argv);

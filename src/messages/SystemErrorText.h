#pragma once

#include <string>

// The cause of a failed file operation in the user's words: the German sentence for the system's
// error number (errno), so that no message of the program shows the system's English text. An
// error without a sentence of its own is named by its number; 0 gives the empty text.
std::string SystemErrorText(int error);

#include "data/Globals.h"

std::string ProgramDir;
std::string ProjectDir;
std::string UploadDir;
int ClearOutputFolder = 0;
unsigned char ArticleFilterOn = 0;

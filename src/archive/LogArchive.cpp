#include "archive/LogArchive.h"

Q_LOGGING_CATEGORY(lcArchive, "zarvoshop.archive", QtWarningMsg)

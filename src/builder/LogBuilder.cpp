#include "builder/LogBuilder.h"

Q_LOGGING_CATEGORY(lcBuilder, "zarvoshop.builder", QtWarningMsg)

#include "data/LogData.h"

Q_LOGGING_CATEGORY(lcData, "zarvoshop.data", QtWarningMsg)

#include "data/LogData.h"

Q_LOGGING_CATEGORY(lcData, "zarvoshop.data", QtWarningMsg)

std::string FailureText(const std::exception_ptr& failure) {
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "unbekannter Fehler";
}

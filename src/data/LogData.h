// The log of the data store, and what the logs of the other libraries share.
#pragma once

#include <QLoggingCategory>

#include <exception>
#include <string>

Q_DECLARE_LOGGING_CATEGORY(lcData)

// The text of a caught failure, for a log line ("unbekannter Fehler" when it carries none).
std::string FailureText(const std::exception_ptr& failure);

#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

namespace zv::te {

class TBaseElMLGen;

/// The general error of the template engine: a plain message without a position (list and
/// table errors, end-of-page checks, NewPage, LoopCounter, template changes while busy).
class EngineError : public std::runtime_error {
public:
    explicit EngineError(const std::string& message) : std::runtime_error(message) {}
    explicit EngineError(std::string_view message) : EngineError(std::string(message)) {}
};

/// An error found at a tag or in a declaration. Its message ends in " Line: %d, Char: %d.",
/// the place of the 1-based position in the scanned text.
class MlGenException : public EngineError {
public:
    const TBaseElMLGen* Generator; ///< the engine that raised the error; may be null
    long long Line;
    long long Char;

private:
    MlGenException(const TBaseElMLGen* generator, const std::string& message, long long line,
                   long long column);
    friend MlGenException MakeMlGenException(const TBaseElMLGen*, std::string_view, long long,
                                             std::string_view);
};

/// Builds the template error for `position` (1-based) in `text`. An empty message becomes
/// "Error."; a "." is added unless the message ends in one. Throws the plain EngineError
/// "Error while detecting position in line. ..." instead when the position lies beyond the text.
MlGenException MakeMlGenException(const TBaseElMLGen* generator, std::string_view text,
                                  long long position, std::string_view message);

} // namespace zv::te

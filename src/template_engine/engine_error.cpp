#include "template_engine/engine_error.h"

#include "template_engine/messages.h"
#include "template_engine/text_routines.h"

namespace zv::te {

MlGenException::MlGenException(const TBaseElMLGen* generator, const std::string& message,
                               long long line, long long column)
    : EngineError(message), Generator(generator), Line(line), Char(column) {}

MlGenException MakeMlGenException(const TBaseElMLGen* generator, std::string_view text,
                                  long long position, std::string_view message) {
    std::string body(message.empty() ? msg::EmptyMessage : message);
    if (body.back() != '.')
        body += '.';
    Pos line = 0;
    Pos column = 0;
    GetLineCol(text, position, line, column);
    return MlGenException(generator, msg::WithPosition(body, line, column), line, column);
}

} // namespace zv::te

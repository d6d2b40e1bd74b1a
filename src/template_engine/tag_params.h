#pragma once
#include <string_view>

#include "template_engine/text_routines.h"

namespace zv::te {

class TBaseElMLGen;
class TStringParameters;

/// Parses the parameters of a tag from `position` (right after the tag word) up to and including
/// its ">" or "/>", filling `params` in the order written (repeated names kept, values decoded
/// for escapes, names as written). Leaves `position` right after the ">" and returns Closed: true
/// when the tag ended with "/>". Bad syntax throws MlGenException "Can not analyze tag" at the
/// offending position (which `position` then holds); `params` keeps the parameters completed
/// before it. `generator` is handed to the exception.
bool ParseTagParams(std::string_view text, Pos& position, TStringParameters& params,
                    const TBaseElMLGen* generator = nullptr);

} // namespace zv::te

#include "actions/script_run.h"

namespace vaxo::actions {

ActionOutcome ok_output(Result<std::string> output)
{
    if (!output)
        return output.error();
    return ok_text(std::move(output).value());
}

bool says_not_found(std::string_view output)
{
    return output.find("NOTFOUND") != std::string_view::npos;
}

}

#include "action_state.h"
#include "actions/action_worker.h"
#include "fake_platform.h"
#include "support/json.h"
#include "support/page_call.h"
#include "support/utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

// Any "pc" argument, the whole way from the title to the reply script, with the user saying no to
// the consent question so that no action touches this machine: exactly one well-formed reply for
// JSON, silence for anything else.
namespace {

using vaxo::Json;

struct Orb {
    Orb()
    {
        vaxo::platform::WindowSettings settings;
        settings.label = "orb";
        (void)fake.windows.create_webview_window(settings);
    }
    vaxo::testing::FakePlatform fake;
    vaxo::testing::ActionState state;
};

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The script is printable text and reads back as the call with these two arguments.
void check_reply(std::string_view script, std::string const& id, Json const& result)
{
    check(vaxo::is_valid_utf8(script));
    for (char const byte : script)
        check(static_cast<unsigned char>(byte) >= 0x20);
    std::string const prefix = vaxo::page_call_prefix(vaxo::actions::REPLY_FUNCTION);
    check(script.starts_with(prefix) && script.ends_with(")"));
    auto const arguments
        = vaxo::parse_json("[" + std::string(script.substr(prefix.size(), script.size() - prefix.size() - 1)) + "]");
    check(arguments && arguments->size() == 2);
    check((*arguments)[0] == Json(vaxo::decode_utf8_lossy(id)));
    check((*arguments)[1] == result);
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static Orb orb;
    std::string_view const argument(reinterpret_cast<char const*>(data), size);

    orb.fake.application.answer_dialog(false);
    vaxo::actions::on_pc_command(orb.state.threads, orb.state.context(orb.fake.parts()), argument);
    orb.state.threads.wait_until_idle();
    std::vector<std::string> scripts;
    {
        std::scoped_lock lock(orb.fake.windows.lock(), orb.fake.application.lock());
        scripts.swap(orb.fake.windows.window("orb").scripts);
        orb.fake.application.dialog_answers.clear();
        orb.fake.application.dialogs.clear();
    }

    auto const request = vaxo::parse_json(vaxo::decode_utf8_lossy(argument));
    if (!request) {
        check(scripts.empty());
        return 0;
    }
    check(scripts.size() == 1);
    std::string const id = vaxo::actions::request_str(*request, "id");
    check_reply(scripts[0], id, vaxo::actions::action_result(vaxo::make_error("denied")));

    // The error for a name without an action carries the name as the page sent it.
    std::string const name = vaxo::actions::request_str(*request, "a");
    Json const unknown = vaxo::actions::action_result(vaxo::make_error("unknown action " + name));
    Json expected = unknown;
    expected["error"] = "unknown action " + vaxo::decode_utf8_lossy(name);
    check_reply(vaxo::actions::reply_script(id, unknown), id, expected);
    return 0;
}

#include "actions/input_scripts.h"
#include "actions/system_scripts.h"
#include "support/shown_text.h"
#include "support/utf8.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

// Whatever the page sends, a check either refuses it or picks one of the fixed scripts with the
// fixed variable names and values within their limits.
namespace {

using namespace vaxo;
using namespace vaxo::actions;

void require(bool holds)
{
    if (!holds)
        std::abort();
}

void check_run_shape(
    Result<ScriptRun> const& run, std::string_view script, std::initializer_list<std::string_view> names)
{
    if (!run)
        return;
    require(run->script == script);
    require(run->envs.size() == names.size());
    std::size_t i = 0;
    for (auto const name : names)
        require(run->envs[i++].name == name);
}

void check_request(Json const& request)
{
    if (auto const confirmation = check_run(read_request<RunRequest>(request))) {
        require(count_chars(confirmation->command) <= 4000);
        // The command is quoted whole, as the reader is shown it.
        require(confirmation->question.quote == shown_text(confirmation->command));
        require(!holds_nul(confirmation->command));
        check_run_shape(command_run(confirmation->command), RUN_SCRIPT, { "VAXO_CMD" });
    }
    auto const type = check_type(read_request<TypeRequest>(request));
    check_run_shape(type, TYPE_SCRIPT, { "VAXO_TEXT" });
    if (type)
        require(count_chars(type->envs[0].value) <= 3000 && !type->envs[0].value.empty());
    auto const keys = check_keys(read_request<KeysRequest>(request));
    check_run_shape(keys, KEYS_SCRIPT, { "VAXO_TEXT" });
    if (keys)
        require(std::any_of(
            KEY_CODES.begin(), KEY_CODES.end(), [&](KeyCode const& k) { return k.code == keys->envs[0].value; }));
    auto const media = check_media(read_request<MediaRequest>(request));
    check_run_shape(media, MEDIA_SCRIPT, { "VAXO_KEY", "VAXO_TIMES" });
    if (media) {
        auto const times = std::stoull(media->envs[1].value);
        require(times >= 1 && times <= 50);
    }
    auto const focus = check_focus(read_request<FocusRequest>(request));
    check_run_shape(focus, FOCUS_SCRIPT, { "VAXO_TEXT" });
    if (focus) {
        require(count_chars(focus->envs[0].value) <= 80);
        require(focus->envs[0].value.find_first_of("*?[]`$\"") == std::string::npos);
    }
    auto const app = check_open_app(read_request<OpenAppRequest>(request));
    check_run_shape(app, OPEN_APP_SCRIPT, { "VAXO_TARGET", "VAXO_NAME" });
    if (app)
        require(app->envs[0].value.size() <= 60 || app->envs[0].value.ends_with(':'));
    if (auto const url = check_open_url(read_request<OpenUrlRequest>(request))) {
        std::string const& text = url->text();
        require(text == request_str(request, "url"));
        require(text.size() <= 2000 && (text.starts_with("https://") || text.starts_with("http://")));
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const input(reinterpret_cast<char const*>(data), size);
    if (auto const parsed = parse_json(input))
        check_request(*parsed);
    // The same bytes as the text of every member.
    std::string const text = decode_utf8_lossy(input);
    Json request = Json::object();
    for (auto const* key : { "command", "why", "text", "keys", "key", "title", "name", "url" })
        request[key] = text;
    check_request(request);
    return 0;
}

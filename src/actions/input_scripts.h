#pragma once

#include "actions/action.h"
#include "actions/script_run.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What the input actions (run, type, keys, media, focus) run: their fixed scripts, their key tables,
// the checks that turn a request into a script run or an error text, and the replies made of a
// script's output. Nothing here starts a process.
namespace vaxo::actions {

inline constexpr std::string_view RUN_SCRIPT
    = R"ps($r = Invoke-Expression $env:VAXO_CMD 2>&1 | Out-String -Width 160)ps"
      "\n"
      R"ps($r)ps";

inline constexpr std::string_view TYPE_SCRIPT = R"ps(Add-Type -AssemblyName System.Windows.Forms)ps"
                                                "\n"
                                                R"ps($t = $env:VAXO_TEXT -replace '([\+\^%~\(\)\{\}\[\]])', '{$1}')ps"
                                                "\n"
                                                R"ps($t = $t -replace "`r", '' -replace "`n", '{ENTER}')ps"
                                                "\n"
                                                R"ps([System.Windows.Forms.SendKeys]::SendWait($t))ps"
                                                "\n"
                                                R"ps('typed')ps";

inline constexpr std::string_view KEYS_SCRIPT = R"ps(Add-Type -AssemblyName System.Windows.Forms)ps"
                                                "\n"
                                                R"ps([System.Windows.Forms.SendKeys]::SendWait($env:VAXO_TEXT))ps"
                                                "\n"
                                                R"ps('pressed')ps";

inline constexpr std::string_view MEDIA_SCRIPT
    = R"ps($w = New-Object -ComObject WScript.Shell)ps"
      "\n"
      R"ps($k = [char][int]$env:VAXO_KEY)ps"
      "\n"
      R"ps(for ($i = 0; $i -lt [int]$env:VAXO_TIMES; $i++) { $w.SendKeys([string]$k); Start-Sleep -Milliseconds 40 })ps"
      "\n"
      R"ps('done')ps";

inline constexpr std::string_view FOCUS_SCRIPT
    = R"ps($t = $env:VAXO_TEXT)ps"
      "\n"
      R"ps($w = New-Object -ComObject WScript.Shell)ps"
      "\n"
      R"ps($w.SendKeys('%'))ps"
      "\n"
      R"ps(if ($w.AppActivate($t)) { 'focused'; exit })ps"
      "\n"
      R"ps($p = Get-Process | Where-Object { $_.MainWindowTitle -like ('*' + $t + '*') } | Sort-Object StartTime -Descending | Select-Object -First 1)ps"
      "\n"
      R"ps(if ($p -and $w.AppActivate($p.Id)) { 'focused ' + $p.MainWindowTitle } else { 'NOTFOUND' })ps";

inline constexpr std::uint64_t RUN_SECONDS = 90;
inline constexpr std::uint64_t TYPE_SECONDS = 60;
inline constexpr std::uint64_t KEYS_SECONDS = 20;
inline constexpr std::uint64_t MEDIA_SECONDS = 20;
inline constexpr std::uint64_t FOCUS_SECONDS = 20;

// The keys action's names and the SendKeys code each one sends.
struct KeyCode {
    std::string_view name;
    std::string_view code;
};

inline constexpr auto KEY_CODES = std::to_array<KeyCode>({
    { "k", "k" },
    { "up", "{UP}" },
    { "f5", "{F5}" },
    { "tab", "{TAB}" },
    { "esc", "{ESC}" },
    { "f11", "{F11}" },
    { "down", "{DOWN}" },
    { "left", "{LEFT}" },
    { "enter", "{ENTER}" },
    { "space", " " },
    { "right", "{RIGHT}" },
    { "return", "{ENTER}" },
    { "escape", "{ESC}" },
    { "backspace", "{BACKSPACE}" },
    { "ctrl+t", "^t" },
    { "ctrl+l", "^l" },
    { "ctrl+w", "^w" },
    { "ctrl+a", "^a" },
    { "ctrl+c", "^c" },
    { "ctrl+v", "^v" },
    { "ctrl+s", "^s" },
    { "ctrl+f", "^f" },
    { "ctrl+z", "^z" },
    { "alt+f4", "%{F4}" },
    { "alt+tab", "%{TAB}" },
});

// The media action's names, the Windows virtual-key code each one sends and how often it is
// pressed when the request does not say.
struct MediaKey {
    std::string_view name;
    unsigned code;
    std::uint64_t presses;
};

inline constexpr auto MEDIA_KEYS = std::to_array<MediaKey>({
    { "play", 179, 1 },
    { "playpause", 179, 1 },
    { "pause", 179, 1 },
    { "next", 176, 1 },
    { "prev", 177, 1 },
    { "previous", 177, 1 },
    { "mute", 173, 1 },
    { "volup", 175, 5 },
    { "voldown", 174, 5 },
});

inline constexpr std::uint64_t MAX_MEDIA_PRESSES = 50;

// What the run action asks the user before anything starts.
struct CommandConfirmation {
    // The reason on one line and the command's size, then the command quoted whole as shown_text
    // shows it.
    platform::MessageDialog question;
    std::string command; // what runs
};

// The checks of each action, in order, ending in what the action will run or its error text.
Result<CommandConfirmation> check_run(RunRequest const& request);
ScriptRun command_run(std::string command);
Result<ScriptRun> check_type(TypeRequest const& request);
Result<ScriptRun> check_keys(KeysRequest const& request);
Result<ScriptRun> check_media(MediaRequest const& request);
Result<ScriptRun> check_focus(FocusRequest const& request);

// The keys action's name as it is looked up: trimmed, lower-cased, every blank removed.
std::string key_name(std::string_view keys);
std::optional<std::string_view> key_code(std::string_view name);
std::optional<MediaKey> media_key(std::string_view name);
// How often a media key is pressed: the request's "times" when it gave one, else the key's default,
// then kept between 1 and MAX_MEDIA_PRESSES.
std::uint64_t media_presses(std::optional<std::uint64_t> times, std::uint64_t default_presses);
// The focus action's title: at most 80 characters left after dropping those that PowerShell's
// wildcards and strings would treat specially, then trimmed.
std::string focus_title(std::string_view title);

// How much a command holds, for the reader: "1 line, 412 characters".
std::string command_size(std::string_view command);

// The run action's reply: an empty output becomes "done (no output)", a long one is cut short.
ActionOutcome command_reply(Result<std::string> output);
ActionOutcome focus_reply(Result<std::string> output, std::string const& title);

}

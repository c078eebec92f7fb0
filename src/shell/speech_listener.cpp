#include "shell/speech_listener.h"

#include "os/thread.h"
#include "shell/window_labels.h"
#include "support/ascii.h"
#include "support/page_call.h"
#include "support/unicode.h"
#include "support/utf8.h"

namespace vaxo::shell {

std::string_view const LISTENER_SCRIPT = R"ps($ErrorActionPreference = 'Stop'
Add-Type -AssemblyName System.Speech
$installed = [System.Speech.Recognition.SpeechRecognitionEngine]::InstalledRecognizers()
$preferred = $env:VAXO_CULTURE
$info = $installed | Where-Object { $_.Culture.Name -like 'en-*' } | Sort-Object {
  $name = $_.Culture.Name
  if ($name -eq $preferred) { 0 } elseif ($name -eq 'en-GB') { 1 } elseif ($name -eq 'en-US') { 2 } else { 3 }
} | Select-Object -First 1
if ($null -eq $info) {
  [Console]::WriteLine('NOREC ' + (($installed | ForEach-Object { $_.Culture.Name }) -join ','))
  exit
}
$engine = New-Object System.Speech.Recognition.SpeechRecognitionEngine($info)
$culture = $info.Culture
function Add-Phrases([string]$name, [string]$json) {
  $phrases = ConvertFrom-Json $json
  if ($phrases.Count -eq 0) { return }
  $choices = New-Object System.Speech.Recognition.Choices
  foreach ($phrase in $phrases) { $choices.Add([string]$phrase) }
  $builder = New-Object System.Speech.Recognition.GrammarBuilder
  $builder.Culture = $culture
  $builder.Append($choices)
  $grammar = New-Object System.Speech.Recognition.Grammar($builder)
  $grammar.Name = $name
  $engine.LoadGrammar($grammar)
  if ($name -eq 'wake') {
    try {
      $open = New-Object System.Speech.Recognition.GrammarBuilder
      $open.Culture = $culture
      $open.Append($choices)
      $open.AppendWildcard()
      $wildcard = New-Object System.Speech.Recognition.Grammar($open)
      $wildcard.Name = 'wake'
      $engine.LoadGrammar($wildcard)
    } catch { }
  }
}
Add-Phrases 'wake' $env:VAXO_WAKE
Add-Phrases 'hush' $env:VAXO_HUSH
Add-Phrases 'off' $env:VAXO_OFF
if ($env:VAXO_DICT -eq '1') {
  try {
    $dictation = New-Object System.Speech.Recognition.DictationGrammar
    $dictation.Name = 'other'
    $engine.LoadGrammar($dictation)
  } catch { }
}
$engine.SetInputToDefaultAudioDevice()
try { $engine.EndSilenceTimeout = [TimeSpan]::FromMilliseconds(300) } catch { }
try { $engine.EndSilenceTimeoutAmbiguous = [TimeSpan]::FromMilliseconds(450) } catch { }
try { $engine.BabbleTimeout = [TimeSpan]::FromSeconds(4) } catch { }
[Console]::WriteLine('READY ' + $culture.Name + ' ' + $info.Description)
$parent = [int]$env:VAXO_PARENT
while ($true) {
  if ($null -eq (Get-Process -Id $parent -ErrorAction SilentlyContinue)) { exit }
  try {
    $result = $engine.Recognize([TimeSpan]::FromSeconds(8))
  } catch {
    [Console]::WriteLine('MICERR ' + $_.Exception.Message)
    Start-Sleep -Seconds 2
    try { $engine.SetInputToDefaultAudioDevice() } catch { }
    continue
  }
  if ($null -eq $result) { continue }
  $confidence = [Math]::Round([double]$result.Confidence, 2).ToString([Globalization.CultureInfo]::InvariantCulture)
  [Console]::WriteLine('HEARD ' + $result.Grammar.Name + ' ' + $confidence + ' ' + $result.Text)
}
)ps";

namespace {

    constexpr std::string_view HEARD_FUNCTION = "__vaxoHeard";

    bool is_phrase_character(char32_t c)
    {
        return c == U' ' || c == U'\'' || is_alphanumeric(c);
    }

    // Letters, digits, spaces and apostrophes, at most PHRASE_CHARS of them, trimmed; none when fewer
    // than three bytes are left.
    std::optional<std::string> clean_phrase(std::string_view text)
    {
        std::u32string kept;
        for (char32_t const c : to_utf32(text)) {
            if (!is_phrase_character(c))
                continue;
            kept.push_back(c);
            if (kept.size() == PHRASE_CHARS)
                break;
        }
        std::string phrase = trim(to_utf8(kept));
        if (phrase.size() <= 2)
            return std::nullopt;
        return phrase;
    }

    bool is_culture_character(char c)
    {
        return c == '-' || is_ascii_letter(c) || is_ascii_digit(c);
    }

    std::string clean_culture(std::string_view text)
    {
        std::string culture;
        for (char const c : text) {
            if (culture.size() == CULTURE_CHARS)
                break;
            if (is_culture_character(c))
                culture.push_back(c);
        }
        return culture;
    }

    Json phrases_json(std::vector<std::string> const& phrases)
    {
        return Json(phrases);
    }

}

std::optional<std::string> next_phrase(Json::const_iterator& position, Json::const_iterator end, std::size_t& left)
{
    while (left > 0 && position != end) {
        Json const& element = *position;
        ++position;
        if (!element.is_string())
            continue;
        if (auto phrase = clean_phrase(element.get_ref<std::string const&>())) {
            --left;
            return phrase;
        }
    }
    return std::nullopt;
}

std::vector<std::string> phrase_list(Json const* value, std::size_t max)
{
    std::vector<std::string> phrases;
    if (value == nullptr || !value->is_array())
        return phrases;
    auto position = value->cbegin();
    std::size_t left = max;
    while (auto phrase = next_phrase(position, value->cend(), left))
        phrases.push_back(std::move(*phrase));
    return phrases;
}

ListenerSettings parse_listener_settings(std::string_view argument)
{
    Json const value = parse_json(argument).value_or(Json());
    ListenerSettings settings;
    if (value.is_array()) {
        settings.wake = phrase_list(&value, ARRAY_WAKE_LIMIT);
        return settings;
    }
    settings.wake = phrase_list(json_member(value, "wake"), WAKE_LIMIT);
    settings.hush = phrase_list(json_member(value, "hush"), HUSH_LIMIT);
    settings.off = phrase_list(json_member(value, "off"), OFF_LIMIT);
    if (auto const* culture = json_member(value, "culture"); culture && culture->is_string())
        settings.culture = clean_culture(culture->get_ref<std::string const&>());
    auto const* dict = json_member(value, "dict");
    settings.dict = dict && dict->is_boolean() && dict->get<bool>();
    return settings;
}

std::vector<actions::EnvPair> listener_environment(ListenerSettings const& settings, std::uint32_t parent)
{
    return {
        { "VAXO_WAKE", print_json(phrases_json(settings.wake)) },
        { "VAXO_HUSH", print_json(phrases_json(settings.hush)) },
        { "VAXO_OFF", print_json(phrases_json(settings.off)) },
        { "VAXO_CULTURE", settings.culture },
        { "VAXO_DICT", settings.dict ? "1" : "0" },
        { "VAXO_PARENT", std::to_string(parent) },
    };
}

std::string heard_script(std::string_view line)
{
    return page_call(HEARD_FUNCTION, { json_string_literal(line) });
}

std::shared_ptr<os::ProcessHandle> ListenerLink::take()
{
    std::lock_guard lock(m_lock);
    return std::exchange(m_child, nullptr);
}

void ListenerLink::store(std::shared_ptr<os::ProcessHandle> child)
{
    std::lock_guard lock(m_lock);
    m_child = std::move(child);
}

std::shared_ptr<os::ProcessHandle> ListenerLink::current()
{
    std::lock_guard lock(m_lock);
    return m_child;
}

void ListenerLink::forget(std::shared_ptr<os::ProcessHandle> const& child)
{
    std::lock_guard lock(m_lock);
    if (m_child == child)
        m_child.reset();
}

void ListenerLink::tell_orb(std::string script)
{
    std::lock_guard lock(m_orb_lock);
    if (m_windows != nullptr)
        (void)m_windows->eval_in_webview(ORB, std::move(script));
}

void ListenerLink::detach()
{
    std::lock_guard lock(m_orb_lock);
    m_windows = nullptr;
}

void stop_listener(Listener& listener)
{
    // The handle refuses once its child's end has been collected, so a listener that ended by
    // itself can never be confused with a process that got its id afterwards.
    if (auto const child = listener.link()->take())
        os::stop_process_tree(*child);
}

void listener_reader(std::shared_ptr<ListenerLink> link, os::Child child)
{
    while (true) {
        auto line = os::read_pipe_line(child);
        if (!line || !*line || !is_valid_utf8(**line))
            break;
        std::string const text = trim(**line);
        if (!text.empty())
            link->tell_orb(heard_script(text));
    }
    child.close_stdout();
    (void)os::wait_process(child);
    link->forget(child.process());
}

void on_listen_command(Listener& listener, std::string_view argument)
{
    stop_listener(listener);
    auto const settings = parse_listener_settings(argument);
    if (settings.wake.empty())
        return;
    auto command
        = actions::powershell_command(LISTENER_SCRIPT, listener_environment(settings, os::current_process_id()));
    command.stderr_mode = os::Stdio::null;
    auto child = os::spawn_process(command);
    if (!child)
        return;
    auto const process = child->process();
    auto const& link = listener.link();
    link->store(process);
    auto shared_child = std::make_shared<os::Child>(std::move(*child));
    auto started = os::spawn_thread([link, shared_child] { listener_reader(link, std::move(*shared_child)); });
    if (started)
        return;
    // Nothing would read or collect the child: stop it rather than leave it unheard.
    link->forget(process);
    os::stop_process_tree(*process);
    (void)os::wait_process(*shared_child);
}

}

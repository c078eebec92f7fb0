#include "shell/recordings.h"

#include "os/fs.h"
#include "shell/window_labels.h"
#include "support/file_names.h"
#include "support/json.h"
#include "support/numbered_name.h"
#include "support/page_call.h"
#include "support/path_text.h"

#include <system_error>

namespace vaxo::shell {

namespace {

    constexpr std::string_view SAVED_FUNCTION = "__recSaved";

    // A link counts as taken even when it leads nowhere, so a download never writes through one.
    bool path_exists(std::filesystem::path const& path)
    {
        std::error_code error;
        auto const status = std::filesystem::symlink_status(path, error);
        return !error && std::filesystem::exists(status);
    }

    std::string report_script(std::string const& path, bool success)
    {
        return page_call(SAVED_FUNCTION, { json_string_literal(path), success ? "true" : "false" });
    }

    std::string reveal_name(std::string_view argument)
    {
        auto const value = parse_json(argument);
        if (!value || !value->is_string())
            return {};
        return value->get<std::string>();
    }

    bool is_saved_recording(std::string const& name, std::filesystem::path const& folder)
    {
        auto const path = path_from_text(name);
        if (name.empty() || !path.is_absolute())
            return false;
        return os::canonical_path_is_inside(folder, path);
    }

}

std::optional<std::filesystem::path> recordings_folder(AppState& state)
{
    auto const videos = state.folders.known_folder(KnownFolder::videos);
    if (!videos)
        return std::nullopt;
    auto folder = *videos / RECORDINGS_FOLDER;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return std::nullopt;
    return folder;
}

std::filesystem::path first_free_name(std::filesystem::path const& folder, std::string const& base,
    std::function<bool(std::filesystem::path const&)> const& taken)
{
    for (std::uint32_t n = 1;; ++n) {
        auto candidate = folder / path_from_text(numbered_name(base, n));
        if (!taken(candidate))
            return candidate;
    }
}

bool on_orb_download_requested(AppState& state, platform::DownloadRequested& download)
{
    auto const folder = recordings_folder(state);
    if (!folder)
        return true;
    auto const proposed = download.destination.filename();
    std::string const name = proposed.empty() ? std::string(DEFAULT_RECORDING_NAME) : path_text(proposed);
    std::string base = sanitize_file_name(name);
    // A device's name would send the download to the device.
    if (base.empty() || !check_file_name(base))
        base = DEFAULT_RECORDING_NAME;
    auto& names = state.download_names;
    auto const chosen = first_free_name(*folder, base,
        [&names](std::filesystem::path const& path) { return path_exists(path) || names.contains(path); });
    names.add(chosen);
    download.destination = chosen;
    return true;
}

void on_orb_download_finished(AppState& state, platform::DownloadFinished const& download)
{
    if (download.path)
        state.download_names.remove(*download.path);
    if (!state.windows.has_window(ORB))
        return;
    std::string const text = download.path ? path_text(*download.path) : std::string();
    (void)state.windows.eval_in_webview(ORB, report_script(text, download.success));
}

void on_reveal_command(AppState& state, std::string_view argument)
{
    std::string const name = reveal_name(argument);
    auto const folder = recordings_folder(state);
    if (!folder)
        return;
    if (is_saved_recording(name, *folder)) {
        (void)state.opener.reveal_in_folder(path_from_text(name));
        return;
    }
    (void)state.opener.open_path_with_shell(*folder);
}

}

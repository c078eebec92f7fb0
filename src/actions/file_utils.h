#pragma once

#include "actions/action.h"
#include "platform/platform.h"
#include "support/result.h"

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Keeping file actions inside the user's own folders, and cleaning the names the page gives.
// Everything here is stateless and runs on the calling request's thread.
namespace vaxo::actions {

// Files that may be read, rewritten and added to.
inline constexpr std::array<std::string_view, 22> TEXT_EXTENSIONS { "txt", "md", "csv", "json", "html", "htm", "log",
    "ini", "xml", "js", "css", "py", "rs", "ts", "yml", "yaml", "bat", "ps1", "srt", "vtt", "cfg", "conf" };

// Files that are never handed to the shell, because opening them runs code or changes the system:
// the file types that browsers and mail programs on Windows mark as dangerous downloads and
// attachments. Programs and libraries the shell starts; scripts and the hosts that run them
// (Windows Script Host, PowerShell, Python, Java); shortcuts and links to commands or searches;
// installers, packages and their patches; control-panel, management-console, registry, settings and
// help files; and web pages and archives a browser would run scripts from.
inline constexpr std::array<std::string_view, 81> BLOCKED_EXTENSIONS { "exe", "bat", "cmd", "ps1", "vbs", "msi", "lnk",
    "scr", "js", "jse", "wsf", "reg", // the first twelve
    "com", "pif", "cpl", "hta", "msc", "jar", "jnlp", "vbe", "vb", "wsh", "wsc", "ws", "sct", "scf", "url", "website",
    "inf", "ins", "isp", "chm", "hlp", "application", "appref-ms", "xbap", "gadget", "settingcontent-ms", "library-ms",
    "search-ms", "searchconnector-ms", "xll", "msp", "mst", "msu", "msix", "msixbundle", "appx", "appxbundle",
    "appinstaller", "ppkg", "diagcab", "mof", "psm1", "psd1", "ps1xml", "ps2", "ps2xml", "psc1", "psc2", "msh", "msh1",
    "msh2", "mshxml", "msh1xml", "msh2xml", "py", "pyw", "pyc", "pyo", "pyz", "pyzw", "shb", "shs", "rdp", "html",
    "htm", "mht", "mhtml", "xht", "xhtml" };

// Text files that are read but never rewritten or added to: scripts that Windows runs as they are.
// Python scripts and web pages are blocked from opening only, so they stay writable as text.
inline constexpr std::array<std::string_view, 3> READ_ONLY_TEXT_EXTENSIONS { "bat", "ps1", "js" };

// The only kinds of file that create_file makes.
inline constexpr std::array<std::string_view, 5> NEW_FILE_EXTENSIONS { "txt", "md", "csv", "html", "json" };

bool extension_in(std::span<std::string_view const> list, std::string_view extension);

// A text file that write_file and append_file may change.
bool is_writable_text(std::string_view extension);

// An existing file or folder inside the user's profile folder, canonical; or "no home folder",
// "that file or folder doesn't exist", "Vaxo only looks inside your own user folder". The text is
// used as it is: not trimmed, relative to the current folder when relative.
Result<std::filesystem::path> resolve_user_path(platform::Platform& platform, std::string const& path_text);

// The file a rewriting or adding action works on: "path" through resolve_user_path, else the
// cleaned "name" in Documents\Vaxo (plain, existing). A name whose links lead out of the profile
// and of Documents\Vaxo is refused as a path would be.
Result<std::filesystem::path> resolve_target_file(platform::Platform& platform, ActionRequest const& request);

// Documents\Vaxo in plain form, created when missing. Refused with "Vaxo only looks inside your
// own user folder" when, its links resolved, it lies outside the Documents folder.
Result<std::filesystem::path> app_documents_folder(platform::Platform& platform);

// Removes what rewrites cut short by a kill left in Documents\Vaxo and the folders below it, the
// only place write_file rewrites files. At start, before any request runs; creates nothing.
void remove_file_action_leftovers(platform::Platform& platform);

// Keeps letters, numbers, space and - _ . ( ), at most 80 of them; then trims white space and
// removes the dots at both ends. Possibly empty.
std::string sanitize_file_name(std::string_view text);

// path_is_inside in the system's own path style; false when the folder is absent.
bool path_starts_with_folder(std::optional<std::filesystem::path> const& folder, std::filesystem::path const& path);

// The canonical path, or none when absent or when it cannot be canonicalised.
std::optional<std::filesystem::path> canonical_or_none(std::optional<std::filesystem::path> const& path);

}

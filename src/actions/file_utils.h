#pragma once

#include "actions/requests.h"
#include "os/checked_files.h"
#include "platform/folders.h"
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
inline constexpr auto TEXT_EXTENSIONS = std::to_array<std::string_view>({ "txt", "md", "csv", "json", "html", "htm",
    "log", "ini", "xml", "js", "css", "py", "rs", "ts", "yml", "yaml", "bat", "ps1", "srt", "vtt", "cfg", "conf" });

// Files that are never handed to the shell, because opening them runs code or changes the system:
// the file types that browsers and mail programs on Windows mark as dangerous downloads and
// attachments. Programs and libraries the shell starts; scripts and the hosts and automation tools
// that run them (Windows Script Host, PowerShell, Python, Java, Perl, Ruby, Lua, AutoHotkey,
// AutoIt); shortcuts and links to commands or searches; installers, packages and their patches;
// control-panel, management-console, registry, settings, help, sandbox and theme files; disk images,
// which open as a drive; documents and add-ins that carry macros, and spreadsheet queries and
// formats that run commands; saved web archives, which open outside the browser's sandbox; and the
// scripts, launchers, self-running programs and packages of the desktops here. Web pages open in
// the browser, which runs their scripts in its sandbox, so they are not among them.
inline constexpr auto BLOCKED_EXTENSIONS = std::to_array<std::string_view>(
    { "exe", "bat", "cmd", "ps1", "vbs", "msi", "lnk", "scr", "js", "jse", "wsf", "reg", "com", "pif", "cpl", "hta",
        "msc", "jar", "jnlp", "vbe", "vb", "wsh", "wsc", "ws", "sct", "scf", "url", "website", "inf", "ins", "isp",
        "chm", "hlp", "application", "appref-ms", "xbap", "gadget", "settingcontent-ms", "library-ms", "search-ms",
        "searchconnector-ms", "xll", "msp", "mst", "msu", "msix", "msixbundle", "appx", "appxbundle", "appinstaller",
        "ppkg", "diagcab", "mof", "psm1", "psd1", "ps1xml", "ps2", "ps2xml", "psc1", "psc2", "msh", "msh1", "msh2",
        "mshxml", "msh1xml", "msh2xml", "py", "pyw", "pyc", "pyo", "pyz", "pyzw", "shb", "shs", "rdp", "mht", "mhtml",
        // automation tools and other interpreters
        "pl", "rb", "rbw", "lua", "ahk", "au3", "a3x",
        // sandboxes, themes and disk images
        "wsb", "theme", "themepack", "deskthemepack", "iso", "img", "vhd", "vhdx",
        // macros, add-ins and spreadsheet queries
        "docm", "dotm", "xlsm", "xltm", "xlam", "xla", "xlm", "pptm", "potm", "ppam", "ppa", "ppsm", "sldm", "iqy",
        "dqy", "slk",
        // the desktops here
        "sh", "bash", "zsh", "desktop", "appimage", "run", "deb", "rpm", "snap", "flatpakref", "flatpakrepo" });

// Text files that are read but never rewritten or added to: scripts that Windows runs as they are.
// Python scripts are blocked from opening only, so they stay writable as text.
inline constexpr auto READ_ONLY_TEXT_EXTENSIONS = std::to_array<std::string_view>({ "bat", "ps1", "js" });

// The only kinds of file that create_file makes.
inline constexpr auto NEW_FILE_EXTENSIONS = std::to_array<std::string_view>({ "txt", "md", "csv", "html", "json" });

// The answer to a path, or a name's link, that leads out of the user's folders.
inline constexpr std::string_view OUTSIDE_USER_FOLDER = "Vaxo only looks inside your own user folder";

// The answers to a name that Windows does not read as a file's (check_file_name).
inline constexpr std::string_view DEVICE_NAME = "Windows reads that name as a device, not a file";
inline constexpr std::string_view STREAM_NAME = "Windows reads that name as a hidden part of another file, not a file";

bool extension_in(std::span<std::string_view const> list, std::string_view extension);

// A text file that write_file and append_file may change.
bool is_writable_text(std::string_view extension);

// An existing file or folder inside the user's profile folder, canonical, with the identity of what
// was found there; or "no home folder", "that file or folder doesn't exist", "Vaxo only looks
// inside your own user folder", or check_file_name's answer for the last name given or found. The
// text is used as it is: not trimmed, relative to the current folder when relative.
Result<os::CheckedPath> resolve_user_path(platform::Folders& folders, std::string const& path_text);

// The file a rewriting or adding action works on.
struct TargetFile {
    std::filesystem::path shown; // as replies name it: canonical by "path", plain by "name"
    os::CheckedPath checked; // where its links lead, and what is there: what the rules look at
};

// A path through resolve_user_path, else the cleaned name in Documents\Vaxo, which must exist.
// A name may be a link that leads anywhere; the actions hold the file it leads to to their rules.
Result<TargetFile> resolve_target_file(platform::Folders& folders, FileTarget const& target);

// Where an adding action may reach: inside the profile folder, as a path must be, or inside
// Documents\Vaxo, wherever the Documents folder lies. `canonical` is a canonical path.
bool lies_in_user_folders(platform::Folders& folders, std::filesystem::path const& canonical);

// Documents\Vaxo in plain form, created when missing. Refused with "Vaxo only looks inside your
// own user folder" when, its links resolved, it lies outside the Documents folder.
Result<std::filesystem::path> app_documents_folder(platform::Folders& folders);

// Removes what rewrites cut short by a kill left in Documents\Vaxo and the folders below it, the
// only place write_file rewrites files. At start, before any request runs; creates nothing.
void remove_file_action_leftovers(platform::Folders& folders);

// Keeps letters, numbers, space and - _ . ( ), at most 80 of them; then trims white space, removes
// the dots at the start and, as Windows would, the dots and blanks at the end. Possibly empty; it
// may still be a device's name, which check_file_name refuses.
std::string sanitize_file_name(std::string_view text);

// Refuses a file's name that Windows reads as something else than a file in its folder, on every
// system: a device's (DEVICE_NAME: CON, NUL, COM1... with any extension) or a stream of another file
// (STREAM_NAME: a name with a colon). Every file action holds the names it is given, and the names
// their paths lead to, to it.
Status check_file_name(std::string_view name);

// path_is_inside in the system's own path style; false when the folder is absent.
bool path_starts_with_folder(std::optional<std::filesystem::path> const& folder, std::filesystem::path const& path);

// True when `path`, its links resolved, lies inside `folder`, its links resolved; false when either
// cannot be canonicalised (it does not exist, say).
bool canonical_path_is_inside(std::filesystem::path const& folder, std::filesystem::path const& path);

// The canonical path, or none when absent or when it cannot be canonicalised.
std::optional<std::filesystem::path> canonical_or_none(std::optional<std::filesystem::path> const& path);

}

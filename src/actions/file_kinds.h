#pragma once

#include <array>
#include <span>
#include <string_view>

// The kinds of file, by their extension (support/path_parts.h file_extension), that the file actions
// read, rewrite, add to, create, or never open.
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

bool extension_in(std::span<std::string_view const> list, std::string_view extension);

// A text file that write_file and append_file may change.
bool is_writable_text(std::string_view extension);

}

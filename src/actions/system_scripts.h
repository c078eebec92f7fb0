#pragma once

#include "actions/action.h"
#include "actions/script_run.h"
#include "support/web_address.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What the app, link and system actions (open_url, open_app, info, screenshot) run and check: their
// fixed scripts, the app names, the checks that turn a request into a script run or an error text,
// and the replies made of a script's output. Nothing here starts a process or opens anything.
namespace vaxo::actions {

inline constexpr std::string_view OPEN_APP_SCRIPT
    = R"ps($t = $env:VAXO_TARGET; $n = $env:VAXO_NAME)ps"
      "\n"
      R"ps(try { Start-Process $t -ErrorAction Stop; 'opened ' + $n; exit } catch {})ps"
      "\n"
      R"ps($a = Get-StartApps | Where-Object { $_.Name -like ('*' + $n + '*') } | Select-Object -First 1)ps"
      "\n"
      R"ps(if ($a) { Start-Process ('shell:AppsFolder\' + $a.AppID); 'opened ' + $a.Name } else { 'NOTFOUND' })ps";

inline constexpr std::string_view INFO_SCRIPT
    = R"ps($o = @())ps"
      "\n"
      R"ps($os = Get-CimInstance Win32_OperatingSystem)ps"
      "\n"
      R"ps($o += 'Windows: ' + $os.Caption + ' (' + $os.Version + ')')ps"
      "\n"
      R"ps($o += 'Computer: ' + $env:COMPUTERNAME)ps"
      "\n"
      R"ps($bat = Get-CimInstance Win32_Battery -ErrorAction SilentlyContinue | Select-Object -First 1)ps"
      "\n"
      R"ps(if ($bat) { $o += 'Battery: ' + $bat.EstimatedChargeRemaining + '%' + $(if ($bat.BatteryStatus -eq 2) { ' (plugged in)' } else { ' (on battery)' }) })ps"
      "\n"
      R"ps($o += 'Memory: ' + [math]::Round(($os.TotalVisibleMemorySize - $os.FreePhysicalMemory) / 1MB, 1) + ' GB used of ' + [math]::Round($os.TotalVisibleMemorySize / 1MB, 1) + ' GB')ps"
      "\n"
      R"ps($o += 'On since: ' + $os.LastBootUpTime.ToString('ddd d MMM HH:mm'))ps"
      "\n"
      R"ps($cpu = Get-CimInstance Win32_Processor | Select-Object -First 1)ps"
      "\n"
      R"ps($o += 'CPU: ' + $cpu.Name.Trim() + ', busy ' + $cpu.LoadPercentage + '%')ps"
      "\n"
      R"ps($o += 'Graphics: ' + ((Get-CimInstance Win32_VideoController | ForEach-Object { $_.Name }) -join ', '))ps"
      "\n"
      R"ps(Get-CimInstance Win32_LogicalDisk -Filter 'DriveType=3' | ForEach-Object { $o += 'Drive ' + $_.DeviceID + ' ' + [math]::Round($_.FreeSpace / 1GB, 1) + ' GB free of ' + [math]::Round($_.Size / 1GB, 1) + ' GB' })ps"
      "\n"
      R"ps($wifi = @((netsh wlan show interfaces) -match '^\s+(SSID|Signal|State)\s*:' | ForEach-Object { $_.Trim() -replace '\s+:\s+', ': ' }))ps"
      "\n"
      R"ps(if ($wifi.Count) { $o += 'Wi-Fi: ' + ($wifi -join ', ') })ps"
      "\n"
      R"ps($top = Get-Process | Where-Object { $_.MainWindowTitle } | Sort-Object WorkingSet64 -Descending | Select-Object -First 8 | ForEach-Object { $_.ProcessName + ' (' + [math]::Round($_.WorkingSet64 / 1MB) + ' MB)' })ps"
      "\n"
      R"ps($o += 'Open apps: ' + ($top -join ', '))ps"
      "\n"
      R"ps($o -join "`n")ps";

inline constexpr std::string_view SCREENSHOT_SCRIPT
    = R"ps(Add-Type -AssemblyName System.Windows.Forms, System.Drawing)ps"
      "\n"
      R"ps(Add-Type -TypeDefinition 'using System.Runtime.InteropServices; public static class VaxoDpi { [DllImport("user32.dll")] public static extern bool SetProcessDPIAware(); }')ps"
      "\n"
      R"ps([VaxoDpi]::SetProcessDPIAware() | Out-Null)ps"
      "\n"
      R"ps($b = [System.Windows.Forms.SystemInformation]::VirtualScreen)ps"
      "\n"
      R"ps($bmp = [System.Drawing.Bitmap]::new($b.Width, $b.Height))ps"
      "\n"
      R"ps($g = [System.Drawing.Graphics]::FromImage($bmp))ps"
      "\n"
      R"ps($g.CopyFromScreen($b.Left, $b.Top, 0, 0, $bmp.Size))ps"
      "\n"
      R"ps($w = [Math]::Min(1600, $b.Width); $h = [int]($b.Height * $w / $b.Width))ps"
      "\n"
      R"ps($s = [System.Drawing.Bitmap]::new($bmp, $w, $h))ps"
      "\n"
      R"ps($enc = [System.Drawing.Imaging.ImageCodecInfo]::GetImageEncoders() | Where-Object { $_.MimeType -eq 'image/jpeg' })ps"
      "\n"
      R"ps($p = [System.Drawing.Imaging.EncoderParameters]::new(1))ps"
      "\n"
      R"ps($p.Param[0] = [System.Drawing.Imaging.EncoderParameter]::new([System.Drawing.Imaging.Encoder]::Quality, [long]72))ps"
      "\n"
      R"ps($ms = [System.IO.MemoryStream]::new())ps"
      "\n"
      R"ps($s.Save($ms, $enc, $p))ps"
      "\n"
      R"ps([Console]::Out.Write([Convert]::ToBase64String($ms.ToArray())))ps";

inline constexpr std::uint64_t OPEN_APP_SECONDS = 30;
inline constexpr std::uint64_t INFO_SECONDS = 40;
inline constexpr std::uint64_t SCREENSHOT_SECONDS = 40;

// How long the requesting window stays out of the way before the screen is copied, so that the
// window manager has taken it off the screen.
inline constexpr std::uint64_t SCREENSHOT_HIDE_MILLISECONDS = 350;

// A friendly app name and the start target it stands for.
struct AppAlias {
    std::string_view name;
    std::string_view target;
};

inline constexpr auto APP_ALIASES = std::to_array<AppAlias>({
    { "edge", "msedge" },
    { "microsoft edge", "msedge" },
    { "browser", "msedge" },
    { "the browser", "msedge" },
    { "chrome", "chrome" },
    { "google", "chrome" },
    { "google chrome", "chrome" },
    { "calc", "calc" },
    { "calculator", "calc" },
    { "word", "winword" },
    { "microsoft word", "winword" },
    { "mail", "outlook" },
    { "outlook", "outlook" },
    { "files", "explorer" },
    { "explorer", "explorer" },
    { "my files", "explorer" },
    { "file explorer", "explorer" },
    { "excel", "excel" },
    { "microsoft excel", "excel" },
    { "paint", "mspaint" },
    { "store", "ms-windows-store:" },
    { "microsoft store", "ms-windows-store:" },
    { "camera", "microsoft.windows.camera:" },
    { "notepad", "notepad" },
    { "spotify", "spotify:" },
    { "settings", "ms-settings:" },
    { "windows settings", "ms-settings:" },
    { "powerpoint", "powerpnt" },
    { "task manager", "taskmgr" },
    { "snipping tool", "ms-screenclip:" },
    { "control panel", "control" },
});

// The request's "url" when it is a web link (support/web_address.h) of at most 2000 bytes; else
// "only web links (https://…) can be opened".
Result<WebAddress> check_open_url(OpenUrlRequest const& request);

// The start target for an app name: its alias, or the name itself (trimmed and lower-cased) when
// it is 2 to 60 bytes of letters, digits, blanks and - + & '.
std::optional<std::string> app_target(std::string_view name);

Result<ScriptRun> check_open_app(OpenAppRequest const& request);
ScriptRun info_run();
ScriptRun screenshot_run();

// An app search that found nothing names the app as the page gave it.
ActionOutcome open_app_reply(Result<std::string> output, std::string const& name);
ActionOutcome info_reply(Result<std::string> output);
ActionOutcome screenshot_reply(Result<std::string> output);

}

$o = @()
$os = Get-CimInstance Win32_OperatingSystem
$o += 'Windows: ' + $os.Caption + ' (' + $os.Version + ')'
$o += 'Computer: ' + $env:COMPUTERNAME
$bat = Get-CimInstance Win32_Battery -ErrorAction SilentlyContinue | Select-Object -First 1
if ($bat) { $o += 'Battery: ' + $bat.EstimatedChargeRemaining + '%' + $(if ($bat.BatteryStatus -eq 2) { ' (plugged in)' } else { ' (on battery)' }) }
$o += 'Memory: ' + [math]::Round(($os.TotalVisibleMemorySize - $os.FreePhysicalMemory) / 1MB, 1) + ' GB used of ' + [math]::Round($os.TotalVisibleMemorySize / 1MB, 1) + ' GB'
$o += 'On since: ' + $os.LastBootUpTime.ToString('ddd d MMM HH:mm')
$cpu = Get-CimInstance Win32_Processor | Select-Object -First 1
$o += 'CPU: ' + $cpu.Name.Trim() + ', busy ' + $cpu.LoadPercentage + '%'
$o += 'Graphics: ' + ((Get-CimInstance Win32_VideoController | ForEach-Object { $_.Name }) -join ', ')
Get-CimInstance Win32_LogicalDisk -Filter 'DriveType=3' | ForEach-Object { $o += 'Drive ' + $_.DeviceID + ' ' + [math]::Round($_.FreeSpace / 1GB, 1) + ' GB free of ' + [math]::Round($_.Size / 1GB, 1) + ' GB' }
$wifi = @((netsh wlan show interfaces) -match '^\s+(SSID|Signal|State)\s*:' | ForEach-Object { $_.Trim() -replace '\s+:\s+', ': ' })
if ($wifi.Count) { $o += 'Wi-Fi: ' + ($wifi -join ', ') }
$top = Get-Process | Where-Object { $_.MainWindowTitle } | Sort-Object WorkingSet64 -Descending | Select-Object -First 8 | ForEach-Object { $_.ProcessName + ' (' + [math]::Round($_.WorkingSet64 / 1MB) + ' MB)' }
$o += 'Open apps: ' + ($top -join ', ')
$o -join "`n"

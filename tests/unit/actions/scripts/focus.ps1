$t = $env:VAXO_TEXT
$w = New-Object -ComObject WScript.Shell
$w.SendKeys('%')
if ($w.AppActivate($t)) { 'focused'; exit }
$p = Get-Process | Where-Object { $_.MainWindowTitle -like ('*' + $t + '*') } | Sort-Object StartTime -Descending | Select-Object -First 1
if ($p -and $w.AppActivate($p.Id)) { 'focused ' + $p.MainWindowTitle } else { 'NOTFOUND' }

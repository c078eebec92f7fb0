$t = $env:VAXO_TARGET; $n = $env:VAXO_NAME
try { Start-Process $t -ErrorAction Stop; 'opened ' + $n; exit } catch {}
$a = Get-StartApps | Where-Object { $_.Name -like ('*' + $n + '*') } | Select-Object -First 1
if ($a) { Start-Process ('shell:AppsFolder\' + $a.AppID); 'opened ' + $a.Name } else { 'NOTFOUND' }

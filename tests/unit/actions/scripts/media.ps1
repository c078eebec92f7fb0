$w = New-Object -ComObject WScript.Shell
$k = [char][int]$env:VAXO_KEY
for ($i = 0; $i -lt [int]$env:VAXO_TIMES; $i++) { $w.SendKeys([string]$k); Start-Sleep -Milliseconds 40 }
'done'

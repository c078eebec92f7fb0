Add-Type -AssemblyName System.Windows.Forms
$t = $env:VAXO_TEXT -replace '([\+\^%~\(\)\{\}\[\]])', '{$1}'
$t = $t -replace "`r", '' -replace "`n", '{ENTER}'
[System.Windows.Forms.SendKeys]::SendWait($t)
'typed'

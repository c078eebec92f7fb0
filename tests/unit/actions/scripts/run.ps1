$r = Invoke-Expression $env:VAXO_CMD 2>&1 | Out-String -Width 160
$r

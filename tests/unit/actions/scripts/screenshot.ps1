Add-Type -AssemblyName System.Windows.Forms, System.Drawing
Add-Type -TypeDefinition 'using System.Runtime.InteropServices; public static class VaxoDpi { [DllImport("user32.dll")] public static extern bool SetProcessDPIAware(); }'
[VaxoDpi]::SetProcessDPIAware() | Out-Null
$b = [System.Windows.Forms.SystemInformation]::VirtualScreen
$bmp = [System.Drawing.Bitmap]::new($b.Width, $b.Height)
$g = [System.Drawing.Graphics]::FromImage($bmp)
$g.CopyFromScreen($b.Left, $b.Top, 0, 0, $bmp.Size)
$w = [Math]::Min(1600, $b.Width); $h = [int]($b.Height * $w / $b.Width)
$s = [System.Drawing.Bitmap]::new($bmp, $w, $h)
$enc = [System.Drawing.Imaging.ImageCodecInfo]::GetImageEncoders() | Where-Object { $_.MimeType -eq 'image/jpeg' }
$p = [System.Drawing.Imaging.EncoderParameters]::new(1)
$p.Param[0] = [System.Drawing.Imaging.EncoderParameter]::new([System.Drawing.Imaging.Encoder]::Quality, [long]72)
$ms = [System.IO.MemoryStream]::new()
$s.Save($ms, $enc, $p)
[Console]::Out.Write([Convert]::ToBase64String($ms.ToArray()))

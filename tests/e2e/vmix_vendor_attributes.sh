# Sourced by the vendor preset set-ups: the sound, picture, layer and
# trigger attributes the vendor writes on every Input element, at their
# neutral values, so that an untouched input is saved back as it came.
# The position and trigger documents are the short fragments the vendor
# also accepts (one entry: the input itself, no layers; no triggers).
vendor_audio=' VolumeF="1" BalanceF="0" Muted="False" Solo="False" HeadphonesVolumeF="1" BusMaster="True"'
for bus in M A B C D E F G; do vendor_audio="$vendor_audio Bus${bus}VolumeF=\"1\""; done
vendor_audio="$vendor_audio AutoAudioMixing=\"True\""
vendor_picture=''
for setting in Red=0 Green=0 Blue=0 Saturation=1 Black=0 White=1 Alpha=1 PremultipliedAlpha=False Rec601Fix=False \
    CCLiftR=0 CCLiftG=0 CCLiftB=0 CCGammaR=1 CCGammaG=1 CCGammaB=1 CCGainR=1 CCGainG=1 CCGainB=1 Saturation2=0 \
    Hue=0 ColorKey=0 ToleranceRed=0 ToleranceGreen=0 ToleranceBlue=0 ToleranceGreenGap=0 GreenFilter=False \
    GreenFilterTransparencyThreshold=1 LumaKeyThreshold=0 AntiAliasing=False AntiAliasingFilter=0 Deinterlace=False Sharpen=False \
    ClippingX1=0 ClippingX2=1 ClippingY1=0 ClippingY2=1; do
    vendor_picture="$vendor_picture VideoShader_${setting%%=*}=\"${setting#*=}\""
done
vendor_position='&lt;ArrayOfMatrixPosition&gt;&lt;MatrixPosition&gt;&lt;ZoomX&gt;1&lt;/ZoomX&gt;&lt;ZoomY&gt;1&lt;/ZoomY&gt;&lt;PanX&gt;0&lt;/PanX&gt;&lt;PanY&gt;0&lt;/PanY&gt;&lt;/MatrixPosition&gt;&lt;/ArrayOfMatrixPosition&gt;'
vendor_layers=" Positions=\"$vendor_position\" PositionsExtended=\"$vendor_position\" Triggers=\"&lt;ArrayOfInputTrigger /&gt;\""
vendor_attributes="$vendor_audio$vendor_picture$vendor_layers"

/*
 * Builds the choices of the output combos as plain values, without touching widgets or settings;
 * the device functions work only on the list they are given, so calling them again with a new list
 * is all a refresh takes.
 */
#include "ui/settings/audio_output_items.h"

#include "ui/settings/settings_values.h"

#include <QRegularExpression>

namespace kvn {

QStringList outputChannelTexts()
{
    QStringList texts;
    // i = 0 gives "1 + 2" and i = 15 gives "31 + 32".
    for (int i = 0; i < 16; ++i)
        texts << QStringLiteral("%1 + %2").arg(2 * i + 1).arg(2 * i + 2);
    for (int channel = 1; channel <= 32; ++channel)
        texts << QString::number(channel);
    return texts;
}

OutputItems outputDeviceItems(const std::vector<AudioDeviceInfo>& devices, bool bus)
{
    OutputItems items{
        {QStringLiteral("default"), QStringLiteral("Default %1 Playback Device").arg(QLatin1String(kPlatformName))},
        {QStringLiteral("None"), QStringLiteral("None")},
        {QStringLiteral("Enabled"), bus ? QStringLiteral("Enabled (no device \u2014 internal routing only)")
                                        : QStringLiteral("Enabled (no device)")}};
    for (const AudioDeviceInfo& device : devices) {
        const QString name = QString::fromStdString(device.name);
        // The channel count goes into the shown text only. The stored value stays the bare name,
        // so a device is still found when its count changes.
        items.emplace_back(name, device.channels >= 3 ? name + QStringLiteral(" (%1 ch)").arg(device.channels) : name);
    }
    return items;
}

OutputItems virtualCableItems(const std::vector<AudioDeviceInfo>& devices)
{
    static const QRegularExpression cableLike(QStringLiteral("cable|vb-audio|voicemeeter|virtual"),
                                              QRegularExpression::CaseInsensitiveOption);
    // Matching devices go straight behind the empty entry; the rest wait in others and are
    // appended last.
    OutputItems items{{QString(), QStringLiteral("No virtual cable")}};
    OutputItems others;
    for (const AudioDeviceInfo& device : devices) {
        const QString name = QString::fromStdString(device.name);
        (cableLike.match(name).hasMatch() ? items : others).emplace_back(name, name);
    }
    items.insert(items.end(), others.begin(), others.end());
    return items;
}

}  // namespace kvn

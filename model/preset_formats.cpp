/*
 * Lookup walks the shared registry in registration order.
 */
#include "model/preset_formats.h"

namespace kvn {

std::vector<PresetFormat>& presetFormats()
{
    static std::vector<PresetFormat> formats;
    return formats;
}

const PresetFormat* findPresetFormat(const QString& path)
{
    // The added dot makes suffix "abc" match "show.ABC" but not "showabc".
    for (const PresetFormat& format : presetFormats())
        if (path.endsWith("." + format.suffix, Qt::CaseInsensitive))
            return &format;
    return nullptr;
}

}  // namespace kvn

/*
 * Lists the members of each title record for KVN_RECORD, every one its struct declares. A record
 * that another one holds, as TitleField holds DataSourceBinding, comes before its holder.
 */
#include "model/title_state.h"

#include "model/json_fields.h"

namespace kvn {

KVN_RECORD(DataSourceBinding, id, table, row, column, format)
KVN_RECORD(TitleField, name, type, value, visible, colour, font, fontSize, fontWeight, fontStyle, underline,
           strikethrough, lineSpacing, dataSource)
KVN_RECORD(TitleCountdown, duration, stopTime, format, reverse, displayZeroWhenStopped, running, paused,
           startedAt, elapsed, warnSeconds, blinkSeconds, warnColour, blinkColour, atZero)
KVN_RECORD(TitleState, templateId, fields, presets, selectedPreset, countdown, tickerSpeed, animating,
           renderPaused)

}  // namespace kvn

/*
 * Lists the members that a data source and its nested tables keep in JSON.
 */
#include "model/data_source.h"

#include "model/json_fields.h"

namespace kvn {

KVN_RECORD(DataTable, name, columns, rows)
KVN_RECORD(DataSource, id, name, type, url, tables, selectedTable, selectedRow, autoNext, autoNextSeconds, loop,
           updateMs, paused, options)

}  // namespace kvn

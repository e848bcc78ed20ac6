// Reads the rows of one query from an ODBC source.
#pragma once
#include <string>

#include "data_table.h"

namespace tgdata {

// connection: an ODBC connection string ("DSN=..." or "DRIVER=...;...").
// false with a message in error when the source or the query fails.
bool ReadRows(const std::string& connection, const std::string& query, Table& out, std::string& error);

}  // namespace tgdata

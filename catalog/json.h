// The catalog as one JSON document: {"effects": [{name, family, export,
// summary, args: [{name, type, min, max, default, unit, help, flags:
// [{name, value}]}], cases: [{name, settings}]}]}.
#pragma once

#include <string>

#include "catalog/catalog.h"

namespace fx::catalog {

std::string CatalogJson();

} // namespace fx::catalog

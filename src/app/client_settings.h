#pragma once
// The custom client version's column of the address table and the settings section that
// keeps it.
#include "app/settings.h"

namespace kestrix {

// The section's values into the table's custom column, and back.
void ApplyCustomClient(const CustomClientSettings& settings);
void CollectCustomClient(CustomClientSettings& settings);

}  // namespace kestrix

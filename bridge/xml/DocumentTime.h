// The local date and time as the fiscal documents write them: "2024-03-05T14:07:09" (four-digit year, then
// two digits each, the hours 00 to 23). Every document that carries a time takes it from here, so that the
// clock of the platform layer (which tests move) decides it.
#pragma once

#include <string>

// `When` is a date-time of the platform layer: days since 30 December 1899, local time.
std::string DocumentTimeText(double When);
// The platform clock's present moment.
std::string DocumentTimeText();

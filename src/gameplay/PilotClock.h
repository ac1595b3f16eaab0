#pragma once
// The closing line of an autopilot run: simulated seconds, wall-clock time in
// milliseconds to three significant digits, and how much faster than real
// time that was.
#include <string>

std::string pilotTimes(double simulatedSeconds, double wallSeconds);
// A positive value to three significant digits, without an exponent
// (1234 -> "1230", 31.24 -> "31.2", 0.4567 -> "0.457").
std::string threeSignificant(double v);

// The exit status of a run, which is how scripts see its outcome.
#pragma once

namespace tagloom {

inline constexpr int kExitWritten = 0;            // the target was written; also help and version
inline constexpr int kExitUnexpected = 1;         // anything not named below
inline constexpr int kExitUsage = 2;              // the command line cannot be used
inline constexpr int kExitSourceUnreadable = 3;   // source missing or not readable
inline constexpr int kExitRulesUnreadable = 4;    // rule set missing or not readable
inline constexpr int kExitConversionStopped = 5;  // the conversion stopped; no target written
inline constexpr int kExitNoWindows = 6;          // the windows were asked for but cannot open

}  // namespace tagloom

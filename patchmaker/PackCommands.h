#pragma once
// The three things qimbal-pack does: pack a patch folder into a new installer,
// list an installer's payload, extract it. Each checks everything before it
// writes anything and refuses with the file and the reason.
#include "CommandLine.h"

#include <ostream>

enum : int { kPackDone = 0, kPackRefused = 1, kPackMisused = 2 };

// Runs the command line args (without the program's name); messages go to out
// and err. Returns kPackDone, kPackRefused or kPackMisused.
int RunQimbalPack(const std::vector<std::filesystem::path>& args, std::ostream& out, std::ostream& err);

#pragma once
// The scenarios of an installer that qimbal-pack made from a patch.ini for
// another game: the example game of ostrak-demogame --second-game, packed by
// the walkthrough in docs/translators.md "A patch for your own game".
#include "Scenarios.h"

// Runs the named scenario when it is one of these; false otherwise.
bool RunOwnGameScenario(const std::wstring& name, const ScenarioSetup& setup, Report& report);

#pragma once
// Puts the additions and built-ins pages into the valuation wizard's sequence.
void RegisterAddonBuiltinPages();

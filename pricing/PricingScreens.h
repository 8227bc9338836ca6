#pragma once
// Hands the price-database screens to the lower subsystems that open them: the drawer
// dialog's database and factor buttons and the estimate calculation's global change.
// The program does it once at start.
void RegisterPriceDatabaseScreens();

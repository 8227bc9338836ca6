#pragma once
// The claim advisories that the scope sheet shows while an item is picked: the audit
// notices of the cost database and the flood advisory; and the construction calculators of
// its Tools menu.
void RegisterScopeSheetNotices();

#pragma once
// Registers the estimate total page's "Audit" (the estimate checks), its audit review
// advisory, "Payments" (the schedule of deferred depreciation payments), "Job Cost" (the
// job cost calculator) and "Haggle" (the estimate repair summary).
void RegisterEstimateReviewScreens();

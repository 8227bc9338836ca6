#pragma once
// Registers the estimate total page's "Audit" (the estimate checks), its audit review
// advisory and "Payments" (the schedule of deferred depreciation payments).
void RegisterEstimateReviewScreens();

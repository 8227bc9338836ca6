#pragma once
// The contents screens take their places in the screens that open them: the scope
// sheet's Dataware search, web mall and replacement choice, the line item database
// editor's "Show Mappings", the override's web mall button and the claim view's contents
// inventory values.

void RegisterContentsScreens();

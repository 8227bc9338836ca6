#include "app/main/MainForm.h"

void TMainForm::BuildCommands() {}

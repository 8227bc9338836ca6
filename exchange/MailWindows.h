#pragma once
// Registers the mail windows with the main window's exchange commands ("TForm_MTEmailS"
// for "Email Connection Setup") and the account form as the preference dialog's e-mail
// page.

void RegisterMailWindows();

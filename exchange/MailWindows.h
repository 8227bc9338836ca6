#pragma once
// Registers the mail windows with the main window's exchange commands ("TForm_MTEmail"
// for "Send Email", "TForm_MTRead" for "Receive Email", "TForm_MTEmailS" for "Email
// Connection Setup") and the account form as the preference dialog's e-mail page.

void RegisterMailWindows();

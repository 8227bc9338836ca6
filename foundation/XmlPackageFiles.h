#pragma once
// The data root's "XML" folder: the templates of the XML packages that the estimate cover
// page exports ("NONE.XML" plain, "ORVANE.XML" styled) and the style's files copied into
// every styled package (its logo, style sheet and transform).
#include <QString>

// Makes the folder and writes the files that it lacks; an existing file is kept (an
// office may have put its own there). Throws orv::EFileError when a file cannot be written.
void WriteXmlPackageFiles(const QString &dataRoot);

// The demonstration data's assignment "SampleAssignment.xml" in the same folder, for
// trying "Import XML Assignment".
void WriteDemoAssignment(const QString &dataRoot);

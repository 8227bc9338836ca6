#pragma once
// The word processor's dialogs that the report screens open: page (in inches), character,
// paragraph, borders, tab stops, bullets and numbering, symbol, insert table, and find and
// replace. Each works on the editor's caret or selection; all are modal through the
// program's modal runner.

#include "platform/richtext/RichDocument.h"

class QWidget;
namespace orv::richtext {
class RichTextEditor;
}

// The page dialog ("Page Setup"): paper size and the four margins in inches. True when
// the user accepted; `page` then holds the new values.
bool EditPageLayout(QWidget *parent, orv::richtext::PageSetup &page);
void EditCharacter(QWidget *parent, orv::richtext::RichTextEditor *editor);
void EditParagraph(QWidget *parent, orv::richtext::RichTextEditor *editor);
void EditBorders(QWidget *parent, orv::richtext::RichTextEditor *editor);
void EditTabStops(QWidget *parent, orv::richtext::RichTextEditor *editor);
void EditBullets(QWidget *parent, orv::richtext::RichTextEditor *editor);
void InsertSymbol(QWidget *parent, orv::richtext::RichTextEditor *editor);
void InsertTable(QWidget *parent, orv::richtext::RichTextEditor *editor, const orv::richtext::PageSetup &page);
// Find (or find and replace); says when the text is not found.
void FindText(QWidget *parent, orv::richtext::RichTextEditor *editor, bool replace);

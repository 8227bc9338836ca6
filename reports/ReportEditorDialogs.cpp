/*
 * Shows modal forms for formatting text, inserting symbols and tables, searching, and setting the
 * page size. A function fills a FormDialog, runs it, and touches the document or page only after
 * the dialog was accepted. Lengths are shown in inches, while page settings hold twips (1440 to
 * the inch) and text formats hold pixels, so values pass through twipsOf and the pixel conversions
 * on their way. Formatting is applied by merging a format that holds just the edited properties,
 * which leaves the other properties of the text alone.
 */
#include "reports/ReportEditorDialogs.h"

#include "controls/ModalRunner.h"
#include "platform/core/MessageService.h"
#include "platform/richtext/RichTextEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QVBoxLayout>

using namespace orv::richtext;

namespace {

// A dialog with a form and OK and Cancel.
struct FormDialog {
    // Held by value, so the dialog and the controls parented to it end with this struct; callers
    // read the controls while it is still in scope.
    QDialog dialog;
    // Callers add their rows here before run(); they appear above the buttons in the order added.
    QFormLayout *form;
    FormDialog(QWidget *parent, const char *name, const QString &caption) : dialog(parent)
    {
        dialog.setObjectName(QLatin1String(name));
        dialog.setWindowTitle(caption);
        auto *layout = new QVBoxLayout(&dialog);
        form = new QFormLayout;
        layout->addLayout(form);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
        buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
    }
    // Anything but acceptance gives false, on which the callers return without changing anything.
    bool run() { return orv::controls::ShowModal(dialog) == QDialog::Accepted; }
    // Adds a row that shows a length given in twips as inches: 1080 twips appear as 0.750. The
    // spin box clamps a length outside 0 to `max`.
    QDoubleSpinBox *inches(const char *name, const QString &label, int twips, double max = 50)
    {
        auto *box = new QDoubleSpinBox(&dialog);
        box->setObjectName(QLatin1String(name));
        // Decimals and range come before the value because setValue rounds and clamps by the
        // settings in force: 480 twips would show as 0.33 with the default two decimals, not
        // 0.333.
        box->setDecimals(3);
        box->setRange(0, max);
        box->setSingleStep(0.125);
        box->setValue(twips / 1440.0);
        form->addRow(label, box);
        return box;
    }
};

// Rounds to the nearest twip, since the box holds three decimals: 480 twips are shown as 0.333,
// which is 479.52 twips and comes back as 480. Truncation would give 479.
int twipsOf(const QDoubleSpinBox *box) { return int(std::lround(box->value() * 1440.0)); }

} // namespace

bool EditPageLayout(QWidget *parent, PageSetup &page)
{
    FormDialog d(parent, "PageDialog", QStringLiteral("Page Setup"));
    auto *width = d.inches("PaperWidth", QStringLiteral("Paper width (in)"), page.paperWidth);
    auto *height = d.inches("PaperHeight", QStringLiteral("Paper height (in)"), page.paperHeight);
    auto *left = d.inches("MarginLeft", QStringLiteral("Left margin (in)"), page.marginLeft, 20);
    auto *right = d.inches("MarginRight", QStringLiteral("Right margin (in)"), page.marginRight, 20);
    auto *top = d.inches("MarginTop", QStringLiteral("Top margin (in)"), page.marginTop, 20);
    auto *bottom = d.inches("MarginBottom", QStringLiteral("Bottom margin (in)"), page.marginBottom, 20);
    if (!d.run())
        return false;
    // The new values go into a copy, so `page` stays as it was when they are refused below.
    PageSetup edited = page;
    edited.paperWidth = twipsOf(width);
    edited.paperHeight = twipsOf(height);
    edited.marginLeft = twipsOf(left);
    edited.marginRight = twipsOf(right);
    edited.marginTop = twipsOf(top);
    edited.marginBottom = twipsOf(bottom);
    // Accepting the dialog also sets these two to 0, although no control shows them.
    edited.headerMargin = edited.footerMargin = 0;
    // In twips: the paper must measure at least one inch and the text area at least half an inch
    // in each direction. The dialog has closed by now, so a refusal drops the entries and returns
    // false just as Cancel does.
    if (edited.paperWidth < 1440 || edited.paperHeight < 1440 || edited.textWidth() < 720 || edited.textHeight() < 720) {
        orv::Messages().messageDlg(QStringLiteral("The margins leave no room for text on a page of that size."),
                                   orv::MsgDlgType::Error, orv::mbOK, 0);
        return false;
    }
    page = edited;
    return true;
}

// Starts from the single format that the cursor reports, even when the selection mixes several. OK
// applies all the settings together, so the whole selection gets the same font, size and
// attributes, including those the user did not touch.
void EditCharacter(QWidget *parent, RichTextEditor *editor)
{
    QTextCursor cursor = editor->textCursor();
    const QTextCharFormat current = cursor.charFormat();
    FormDialog d(parent, "CharacterDialog", QStringLiteral("Character"));
    auto *font = new QFontComboBox(&d.dialog);
    font->setObjectName(QStringLiteral("FontName"));
    font->setCurrentFont(current.font());
    d.form->addRow(QStringLiteral("Font"), font);
    auto *size = new QDoubleSpinBox(&d.dialog);
    size->setObjectName(QStringLiteral("FontSize"));
    size->setRange(2, 144);
    // A point size of 0 means that the format sets none; the box then offers 10, and OK makes that
    // size explicit.
    size->setValue(current.fontPointSize() > 0 ? current.fontPointSize() : 10);
    d.form->addRow(QStringLiteral("Size"), size);
    // The three arrays run in parallel, and the code after run() picks boxes by fixed position (0
    // is bold, 5 is subscript), so a change of order has to be made in all these places.
    QCheckBox *boxes[6];
    const char *names[6] = {"Bold", "Italic", "Underline", "StrikeOut", "Superscript", "Subscript"};
    const bool states[6] = {current.fontWeight() >= QFont::DemiBold,
                            current.fontItalic(),
                            current.fontUnderline(),
                            current.fontStrikeOut(),
                            current.verticalAlignment() == QTextCharFormat::AlignSuperScript,
                            current.verticalAlignment() == QTextCharFormat::AlignSubScript};
    for (int i = 0; i < 6; ++i) {
        boxes[i] = new QCheckBox(QLatin1String(names[i]), &d.dialog);
        boxes[i]->setObjectName(QLatin1String(names[i]));
        boxes[i]->setChecked(states[i]);
        d.form->addRow(boxes[i]);
    }
    if (!d.run())
        return;
    QTextCharFormat f;
    f.setFontFamilies({font->currentFont().family()});
    f.setFontPointSize(size->value());
    // Weights are reduced to two: a DemiBold text shows as ticked and is stored as Bold.
    f.setFontWeight(boxes[0]->isChecked() ? QFont::Bold : QFont::Normal);
    f.setFontItalic(boxes[1]->isChecked());
    f.setFontUnderline(boxes[2]->isChecked());
    f.setFontStrikeOut(boxes[3]->isChecked());
    // The two positions exclude each other in the format; when both boxes are ticked, superscript
    // wins.
    f.setVerticalAlignment(boxes[4]->isChecked()   ? QTextCharFormat::AlignSuperScript
                           : boxes[5]->isChecked() ? QTextCharFormat::AlignSubScript
                                                   : QTextCharFormat::AlignNormal);
    cursor.mergeCharFormat(f);
    // Without a selection the merge above changes only this function's copy of the cursor; this
    // call makes the format apply to what is typed next.
    editor->mergeCurrentCharFormat(f);
}

// Shows the settings of the paragraph at the cursor position. The merge at the end applies them to
// all paragraphs that the selection touches.
void EditParagraph(QWidget *parent, RichTextEditor *editor)
{
    QTextCursor cursor = editor->textCursor();
    const QTextBlockFormat current = cursor.blockFormat();
    FormDialog d(parent, "ParagraphDialog", QStringLiteral("Paragraph"));
    auto *align = new QComboBox(&d.dialog);
    align->setObjectName(QStringLiteral("Alignment"));
    align->addItems({QStringLiteral("Left"), QStringLiteral("Centre"), QStringLiteral("Right"), QStringLiteral("Justify")});
    // The mask removes vertical flags, which would make the comparisons below fail; an alignment
    // matching none of them shows as Left.
    const Qt::Alignment a = current.alignment() & Qt::AlignHorizontal_Mask;
    align->setCurrentIndex(a == Qt::AlignHCenter ? 1 : a == Qt::AlignRight ? 2 : a == Qt::AlignJustify ? 3 : 0);
    d.form->addRow(QStringLiteral("Alignment"), align);
    auto *left = d.inches("IndentLeft", QStringLiteral("Left indent (in)"), pixelsToTwips(current.leftMargin()), 20);
    auto *right = d.inches("IndentRight", QStringLiteral("Right indent (in)"), pixelsToTwips(current.rightMargin()), 20);
    // Not made with inches(), whose range starts at 0: a hanging indent needs a negative first
    // line, and -0.25 inch becomes -360 twips.
    auto *first = new QDoubleSpinBox(&d.dialog);
    first->setObjectName(QStringLiteral("IndentFirst"));
    first->setRange(-20, 20);
    first->setDecimals(3);
    first->setValue(pixelsToTwips(current.textIndent()) / 1440.0);
    d.form->addRow(QStringLiteral("First line (in)"), first);
    auto *before = d.inches("SpaceBefore", QStringLiteral("Space before (in)"), pixelsToTwips(current.topMargin()), 10);
    auto *after = d.inches("SpaceAfter", QStringLiteral("Space after (in)"), pixelsToTwips(current.bottomMargin()), 10);
    auto *spacing = new QComboBox(&d.dialog);
    spacing->setObjectName(QStringLiteral("LineSpacing"));
    spacing->addItems({QStringLiteral("Single"), QStringLiteral("1.5 lines"), QStringLiteral("Double")});
    d.form->addRow(QStringLiteral("Line spacing"), spacing);
    if (!d.run())
        return;
    QTextBlockFormat f;
    // Indexed by the combo box, so the order must stay that of the entries added above.
    static constexpr Qt::Alignment kAlign[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    f.setAlignment(kAlign[align->currentIndex()]);
    f.setLeftMargin(twipsToPixels(twipsOf(left)));
    f.setRightMargin(twipsToPixels(twipsOf(right)));
    f.setTextIndent(twipsToPixels(int(std::lround(first->value() * 1440))));
    f.setTopMargin(twipsToPixels(twipsOf(before)));
    f.setBottomMargin(twipsToPixels(twipsOf(after)));
    // Percentages, as ProportionalHeight expects, in the order of the combo entries: choosing the
    // second gives 150, one and a half lines.
    static constexpr double kSpacing[] = {100, 150, 200};
    f.setLineHeight(kSpacing[spacing->currentIndex()], QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(f);
}

// Borders are kept as two properties of the block format: a bit mask of the sides and one width
// that all sides share. A paragraph without the mask reads as 0, so no box is ticked.
void EditBorders(QWidget *parent, RichTextEditor *editor)
{
    QTextCursor cursor = editor->textCursor();
    const QTextBlockFormat current = cursor.blockFormat();
    const int sides = current.intProperty(kBorderSides);
    FormDialog d(parent, "BordersDialog", QStringLiteral("Borders"));
    QCheckBox *boxes[4];
    const char *names[4] = {"Top", "Bottom", "Left", "Right"};
    const int bits[4] = {BorderTop, BorderBottom, BorderLeft, BorderRight};
    for (int i = 0; i < 4; ++i) {
        boxes[i] = new QCheckBox(QLatin1String(names[i]), &d.dialog);
        boxes[i]->setObjectName(QLatin1String(names[i]));
        boxes[i]->setChecked(sides & bits[i]);
        d.form->addRow(boxes[i]);
    }
    auto *width = new QSpinBox(&d.dialog);
    width->setObjectName(QStringLiteral("BorderWidth"));
    width->setRange(1, 120);
    // A missing width reads as 0 and so starts at 15 twips, about a hundredth of an inch.
    width->setValue(std::max(15, current.intProperty(kBorderWidth)));
    d.form->addRow(QStringLiteral("Line width (twips)"), width);
    if (!d.run())
        return;
    // The mask is built from zero and written even when it stays 0. A merge keeps properties that
    // are left out, so omitting it would leave the old borders in place.
    int chosen = 0;
    for (int i = 0; i < 4; ++i)
        if (boxes[i]->isChecked())
            chosen |= bits[i];
    QTextBlockFormat f;
    f.setProperty(kBorderSides, chosen);
    f.setProperty(kBorderWidth, width->value());
    cursor.mergeBlockFormat(f);
}

// The buttons change only the local list `tabs`; the paragraphs get it on OK. The lambdas capture
// locals by reference, which holds because the dialog runs and ends inside this function.
void EditTabStops(QWidget *parent, RichTextEditor *editor)
{
    QTextCursor cursor = editor->textCursor();
    QList<QTextOption::Tab> tabs = cursor.blockFormat().tabPositions();
    FormDialog d(parent, "TabsDialog", QStringLiteral("Tab Stops"));
    auto *list = new QListWidget(&d.dialog);
    list->setObjectName(QStringLiteral("TabList"));
    // The entries follow the values of QTextOption::TabType, left 0 to delimiter 3, so a stop's
    // type serves directly as an index here. The combo box and kTypes below depend on the same
    // order.
    static const QStringList kKinds{QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Centre"), QStringLiteral("Decimal")};
    // Rebuilds the rows from `tabs` after a change, so the list shows the stops in their stored
    // order.
    const auto refill = [&] {
        list->clear();
        for (const QTextOption::Tab &t : tabs)
            list->addItem(QStringLiteral("%1 in %2").arg(pixelsToTwips(t.position) / 1440.0, 0, 'f', 3).arg(kKinds.value(int(t.type))));
    };
    refill();
    d.form->addRow(list);
    auto *at = d.inches("TabPosition", QStringLiteral("Position (in)"), 1440, 20);
    auto *kind = new QComboBox(&d.dialog);
    kind->setObjectName(QStringLiteral("TabKind"));
    kind->addItems(kKinds);
    d.form->addRow(QStringLiteral("Kind"), kind);
    auto *add = new QPushButton(QStringLiteral("Set"), &d.dialog);
    add->setObjectName(QStringLiteral("SetTabBtn"));
    auto *clear = new QPushButton(QStringLiteral("Clear All"), &d.dialog);
    clear->setObjectName(QStringLiteral("ClearTabsBtn"));
    d.form->addRow(add, clear);
    QObject::connect(add, &QPushButton::clicked, &d.dialog, [&] {
        static constexpr QTextOption::TabType kTypes[] = {QTextOption::LeftTab, QTextOption::RightTab, QTextOption::CenterTab,
                                                          QTextOption::DelimiterTab};
        const int type = kind->currentIndex();
        // Only a decimal tab needs a delimiter; the text lines up on its point.
        tabs.push_back(QTextOption::Tab(twipsToPixels(twipsOf(at)), kTypes[type], type == 3 ? QChar('.') : QChar()));
        // Stops are kept by rising position: setting 0.5 inch after 1 inch puts the new one first.
        std::sort(tabs.begin(), tabs.end(), [](const auto &a, const auto &b) { return a.position < b.position; });
        refill();
    });
    QObject::connect(clear, &QPushButton::clicked, &d.dialog, [&] {
        tabs.clear();
        refill();
    });
    if (!d.run())
        return;
    QTextBlockFormat f;
    // The property is the complete list, so the merge replaces the old stops instead of adding to
    // them.
    f.setTabPositions(tabs);
    cursor.mergeBlockFormat(f);
}

void EditBullets(QWidget *parent, RichTextEditor *editor)
{
    QTextCursor cursor = editor->textCursor();
    FormDialog d(parent, "BulletsDialog", QStringLiteral("Bullets and Numbering"));
    auto *kind = new QComboBox(&d.dialog);
    kind->setObjectName(QStringLiteral("ListKind"));
    kind->addItems({QStringLiteral("None"), QStringLiteral("Bullets"), QStringLiteral("Numbers")});
    // A list style other than decimal shows as Bullets.
    if (QTextList *list = cursor.currentList())
        kind->setCurrentIndex(list->format().style() == QTextListFormat::ListDecimal ? 2 : 1);
    d.form->addRow(QStringLiteral("List"), kind);
    if (!d.run())
        return;
    if (kind->currentIndex() == 0) {
        // Without a selection, start and end are both the caret position, so the loop handles just
        // the caret's paragraph. With one, a paragraph that begins exactly at the selection end is
        // still included.
        if (QTextList *list = cursor.currentList())
            for (QTextBlock b = cursor.document()->findBlock(cursor.selectionStart());
                 b.isValid() && b.position() <= cursor.selectionEnd(); b = b.next())
                list->remove(b);
        // QTextList::remove adds the list's indent to the paragraph it releases; setting the
        // indent to 0 brings the text back to the margin.
        QTextBlockFormat plain;
        plain.setIndent(0);
        cursor.mergeBlockFormat(plain);
        return;
    }
    // A new list is made each time, so choosing Numbers for paragraphs that are already numbered
    // starts their count at 1 again.
    QTextListFormat f;
    f.setStyle(kind->currentIndex() == 1 ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
    cursor.createList(f);
}

void InsertSymbol(QWidget *parent, RichTextEditor *editor)
{
    FormDialog d(parent, "SymbolDialog", QStringLiteral("Insert Symbol"));
    auto *list = new QListWidget(&d.dialog);
    list->setObjectName(QStringLiteral("SymbolList"));
    list->setViewMode(QListView::IconMode);
    for (char16_t c : {u'©', u'®', u'™', u'§', u'¶', u'°', u'±', u'×', u'÷', u'¼', u'½', u'¾', u'€', u'£', u'¥', u'•', u'–', u'—',
                       u'‘', u'’', u'“', u'”', u'…', u'←', u'→', u'↑', u'↓', u'✓', u'□', u'■'})
        list->addItem(QString(QChar(c)));
    // With a row selected from the start, pressing OK at once inserts the first symbol.
    list->setCurrentRow(0);
    d.form->addRow(list);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &d.dialog, &QDialog::accept);
    if (!d.run() || !list->currentItem())
        return;
    // Inserting through the cursor replaces the selected text, if there is any.
    editor->textCursor().insertText(list->currentItem()->text());
}

void InsertTable(QWidget *parent, RichTextEditor *editor, const PageSetup &page)
{
    FormDialog d(parent, "InsertTableDialog", QStringLiteral("Insert Table"));
    auto *rows = new QSpinBox(&d.dialog);
    rows->setObjectName(QStringLiteral("Rows"));
    rows->setRange(1, 500);
    rows->setValue(2);
    auto *columns = new QSpinBox(&d.dialog);
    columns->setObjectName(QStringLiteral("Columns"));
    columns->setRange(1, 63);
    columns->setValue(2);
    d.form->addRow(QStringLiteral("Rows"), rows);
    d.form->addRow(QStringLiteral("Columns"), columns);
    if (!d.run())
        return;
    QTextTableFormat f;
    f.setBorderCollapse(true);
    // The table frame draws no line of its own; the visible lines come from the cell formats set
    // at the end.
    f.setBorder(0);
    f.setCellSpacing(0);
    // 108 twips are 0.075 inch of space inside each cell edge.
    f.setCellPadding(twipsToPixels(108));
    QList<QTextLength> widths;
    // The text width is shared equally by whole-number division: 9360 twips over 7 columns give
    // 1337 each, so one twip stays unused. The spin box starts at 1, which rules out a division by
    // zero.
    for (int c = 0; c < columns->value(); ++c)
        widths.push_back(QTextLength(QTextLength::FixedLength, twipsToPixels(page.textWidth() / columns->value())));
    f.setColumnWidthConstraints(widths);
    QTextCursor cursor = editor->textCursor();
    QTextTable *table = cursor.insertTable(rows->value(), columns->value(), f);
    editor->setTextCursor(cursor); // the caret goes into the first cell
    // Thin lines round every cell, as a new table shows them.
    for (int r = 0; r < table->rows(); ++r)
        for (int c = 0; c < table->columns(); ++c) {
            // The cell's format is read as a copy, so the border settings take effect only through
            // setFormat.
            QTextTableCell cell = table->cellAt(r, c);
            QTextTableCellFormat cf = cell.format().toTableCellFormat();
            cf.setBorder(1);
            cf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            cf.setBorderBrush(Qt::black);
            cell.setFormat(cf);
        }
}

// One loop serves all three uses: Find selects the first match and stops, Replace changes one
// match, and Replace all goes on until nothing more is found. The search runs forward to the end
// of the document and does not wrap round.
void FindText(QWidget *parent, RichTextEditor *editor, bool replace)
{
    FormDialog d(parent, replace ? "ReplaceDialog" : "FindDialog", replace ? QStringLiteral("Replace") : QStringLiteral("Find"));
    auto *what = new QLineEdit(&d.dialog);
    what->setObjectName(QStringLiteral("FindWhat"));
    what->setText(editor->textCursor().selectedText());
    d.form->addRow(QStringLiteral("Find what"), what);
    QLineEdit *with = nullptr;
    QCheckBox *all = nullptr;
    if (replace) {
        with = new QLineEdit(&d.dialog);
        with->setObjectName(QStringLiteral("ReplaceWith"));
        d.form->addRow(QStringLiteral("Replace with"), with);
        all = new QCheckBox(QStringLiteral("Replace all"), &d.dialog);
        all->setObjectName(QStringLiteral("ReplaceAll"));
        d.form->addRow(all);
    }
    auto *matchCase = new QCheckBox(QStringLiteral("Match case"), &d.dialog);
    matchCase->setObjectName(QStringLiteral("MatchCase"));
    d.form->addRow(matchCase);
    if (!d.run() || what->text().isEmpty())
        return;
    const QTextDocument::FindFlags flags = matchCase->isChecked() ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
    QTextDocument *doc = editor->document();
    QTextCursor from = editor->textCursor();
    // `all` exists only when replacing, so `replace` is tested first. A search starts behind the
    // selection of the cursor it is given; when the selected text is itself a match, moving to its
    // start makes Replace change this match and not the next one.
    if (replace && all->isChecked())
        from.movePosition(QTextCursor::Start); // every match of the document
    else if (replace && from.hasSelection() && from.selectedText().compare(what->text(), matchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
        from.setPosition(from.selectionStart());
    int replaced = 0;
    // This cursor only brackets the edits, so that a Replace all is undone in one step.
    QTextCursor edit(doc);
    edit.beginEditBlock();
    for (;;) {
        QTextCursor hit = doc->find(what->text(), from, flags);
        if (hit.isNull()) {
            // Running out of matches after some replacements is the normal end of Replace all, so
            // the message appears only when there was none.
            if (replaced == 0)
                orv::Messages().showMessage(QStringLiteral("\"%1\" was not found.").arg(what->text()));
            break;
        }
        if (!replace) {
            editor->setTextCursor(hit);
            break;
        }
        // Overwrites the match, since `hit` has it selected, and leaves `hit` behind the new text.
        hit.insertText(with->text());
        ++replaced;
        editor->setTextCursor(hit);
        if (!all->isChecked())
            break;
        // Searching on from behind the inserted text keeps the loop finite: replacing "a" with
        // "aa" does not find its own result again.
        from = hit;
    }
    edit.endEditBlock();
}

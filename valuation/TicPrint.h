#pragma once
// The blank insurance-to-value appraisal worksheets: paper forms an appraiser fills in by
// hand on site for one structure category and type of a year's cost data. A worksheet set
// is four kinds of page: general and structure information, the building components grid,
// the construction additions and built-in systems (one or more pages), and the appraisal
// notes with the building diagram. Everything printed comes from the catalogue tables of
// the cost-data folder.
//
// Each page is drawn with plain canvas operations in pixels of a recorded picture of
// 8.5 x 11 inches at a fixed resolution, and the picture is then placed over the whole
// report page, so that the worksheets come out the same whatever the screen.

#include <QSizeF>
#include <QString>

#include <memory>

namespace orv::db {
class Table;
}
namespace orv::report {
class ReportCanvas;
}

// The resolution in which the worksheet pages are laid out: a screen's pixels per inch.
inline constexpr int kWorksheetDotsPerInch = 96;

// The recorded page that every worksheet page is drawn into, made once per report run.
struct WorksheetMetafile {
    QSizeF sizeInches{8.5, 11};
    int dotsPerInch = kWorksheetDotsPerInch;
};

// The installation's notice line under each worksheet page ([Installation]
// WorksheetNotice of the workstation settings), or our default text.
QString WorksheetNoticeLine();

class TTicPrintForm {
public:
    TTicPrintForm();
    ~TTicPrintForm();
    TTicPrintForm(const TTicPrintForm &) = delete;
    TTicPrintForm &operator=(const TTicPrintForm &) = delete;

    // The print routine: one worksheet set of category `category` and type `type` of the
    // cost data in `folder`, on the report's current page and those it starts. Uses the
    // worksheet printer that exists (see Instance) or makes one for the call. Prints
    // nothing when the category or the type is missing.
    static void PrintWorksheets(int category, int type, const QString &folder, const WorksheetMetafile &metafile,
                                orv::report::ReportCanvas &report);
    // The worksheet printer of the running report, if one was made; a printer registers
    // itself here while it lives.
    static TTicPrintForm *Instance();

    // Prints one set with this printer.
    void PrintSet(int category, int type, const QString &folder, const WorksheetMetafile &metafile,
                  orv::report::ReportCanvas &report);

    // The worksheet title of the last set: category + " Structures - " + type.
    const QString &WorksheetTitle() const { return m_title; }

    // The twelve catalogue tables of the cost-data folder.
    std::unique_ptr<orv::db::Table> STRUCCAT, STRUTYPE, STRUCLAS, STCOSTR1, STQLDESC, STCOMPHD, STRUCOMP, STRUQUAL,
        STABTYPE, STABGRP, STABITM, STABMITM;

private:
    class Page;
    void openTables(const QString &folder);
    void printPage1(Page &page);
    void printPage2(Page &page);
    void printAdditionsPages(Page &page);
    void printSection(Page &page, int kind, double &y);
    void printNotesPage(Page &page);

    int m_category = 0;
    int m_type = 0;
    QString m_title;
    QString m_folder;
    bool m_freshPage = false; // the additions page was just begun for the item being placed
};

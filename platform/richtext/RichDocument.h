#pragma once
// The word-processor document: a QTextDocument for the body plus what a letter or report
// needs and QTextDocument does not keep by itself: the page (paper size and margins in
// twips), the page header and footer texts, merge fields, table cell names and formulas,
// paragraph borders, and pictures kept with their encoded bytes so that they are written
// back exactly as they were read.
//
// Layout units. The documents lay out at a fixed 96 dots per inch whatever the screen, so
// that a page breaks in the same place on every workstation; one layout pixel is 15 twips.
//
// Merge fields are runs of text whose character format carries the field's name
// (kFieldName) and an id that keeps two neighbouring fields apart (kFieldId). The run's
// text is the field's displayed text: "[[" name "]]" when inserted, the claim's value once
// merged; merged text carries kFieldAutomatic and shows red in the editor, black in print.

#include <QByteArray>
#include <QColor>
#include <QSizeF>
#include <QString>
#include <QTextFormat>

#include <functional>
#include <memory>
#include <optional>

class QTextBlock;
class QTextCursor;
class QTextDocument;
class QTextTable;
class QTextTableCell;

namespace orv::richtext {

constexpr double kLayoutDpi = 96.0;
constexpr double kTwipsPerPixel = 1440.0 / kLayoutDpi;
inline double twipsToPixels(double twips) { return twips / kTwipsPerPixel; }
inline int pixelsToTwips(double pixels) { return int(pixels * kTwipsPerPixel + (pixels < 0 ? -0.5 : 0.5)); }

// Format properties of our own on QTextDocument formats.
enum Property : int {
    kFieldName = QTextFormat::UserProperty + 1,     // char: the merge field's name
    kFieldId = QTextFormat::UserProperty + 2,       // char: keeps neighbouring fields apart
    kFieldAutomatic = QTextFormat::UserProperty + 3, // char: merged text
    kCellName = QTextFormat::UserProperty + 10,     // table cell: name
    kCellFormula = QTextFormat::UserProperty + 11,  // table cell: formula
    kBorderSides = QTextFormat::UserProperty + 20,  // block: bit set of BorderSide
    kBorderWidth = QTextFormat::UserProperty + 21,  // block: line width in twips
    kPictureData = QTextFormat::UserProperty + 30,  // image: encoded bytes
    kPictureKind = QTextFormat::UserProperty + 31,  // image: PictureKind
    kListFallback = QTextFormat::UserProperty + 40, // unused marker reserved for lists
};

enum BorderSide : int { BorderTop = 1, BorderBottom = 2, BorderLeft = 4, BorderRight = 8, BorderBox = 15 };

// How a picture's bytes are encoded.
enum class PictureKind : int { Png = 1, Jpeg = 2, Bmp = 3, Wmf = 4, Emf = 5 };

// The page in twips.
struct PageSetup {
    int paperWidth = 12240;
    int paperHeight = 15840;
    int marginLeft = 1800;
    int marginRight = 1800;
    int marginTop = 1440;
    int marginBottom = 1440;
    int headerMargin = 0;
    int footerMargin = 0;

    int textWidth() const { return paperWidth - marginLeft - marginRight; }
    int textHeight() const { return paperHeight - marginTop - marginBottom; }
    bool operator==(const PageSetup &) const = default;
};

// A merge field as found in a document.
struct MergeFieldRun {
    int position = 0; // first character in the body
    int length = 0;
    QString name;
    QString text;
    bool automatic = false;
};

class RichDocument {
public:
    RichDocument();
    ~RichDocument();
    RichDocument(const RichDocument &) = delete;
    RichDocument &operator=(const RichDocument &) = delete;

    QTextDocument *body() const { return m_body.get(); }
    QTextDocument *header() const { return m_header.get(); }
    QTextDocument *footer() const { return m_footer.get(); }

    const PageSetup &page() const { return m_page; }
    void setPage(const PageSetup &page);

    // Empties body, header and footer; the page stays.
    void clear();
    // The body, header, footer and page of `other`, copied.
    void copyFrom(const RichDocument &other);
    // Whether the body was changed since the flag was last cleared.
    bool isModified() const;
    void setModified(bool modified);

    // ---- merge fields ----
    // The merge fields of the body in order.
    QList<MergeFieldRun> mergeFields() const;
    // Replaces the text of each merge field of body, header and footer by what `resolve`
    // gives for (name, displayed text) and marks it automatic; without a resolver every
    // field keeps its displayed text. Returns the number of fields met.
    using MergeResolver = std::function<QString(const QString &name, const QString &displayedText)>;
    int merge(const MergeResolver &resolve);
    // The colour of merged text: red in the editor, black for printing.
    void setMergedTextColour(const QColor &colour);
    // Puts a field at the cursor, showing `displayedText`.
    static void insertMergeField(QTextCursor &cursor, const QString &name, const QString &displayedText);
    // The placeholder text of a field: "[[" name "]]".
    static QString placeholderText(const QString &name) { return QStringLiteral("[[") + name + QStringLiteral("]]"); }

    // ---- pictures ----
    // Puts a picture at the cursor from its encoded bytes, shown at `sizeTwips`. False
    // when the bytes are no picture of the kind (a metafile is always taken and shown as
    // a framed box).
    static bool insertPicture(QTextCursor &cursor, const QByteArray &bytes, PictureKind kind, const QSizeF &sizeTwips);

    // ---- tables ----
    static QString cellName(const QTextTableCell &cell);
    static QString cellFormula(const QTextTableCell &cell);
    static void setCellNameAndFormula(QTextTableCell &cell, const QString &name, const QString &formula);
    // Works out every formula of the body's tables (see Formulas.h); results are written
    // into the cells with `numberFormat` ("$#,##0.00" in the print and lock editors, plain
    // numbers otherwise). Returns the number of formulas worked out.
    int recalculateFormulas(bool moneyFormat);

private:
    std::unique_ptr<QTextDocument> m_body, m_header, m_footer;
    PageSetup m_page;
};

// Sets a text document up the way every rich document is (layout units, default font).
void prepareTextDocument(QTextDocument *document);

// Makes the shown image of every picture whose image the document does not hold (after a
// copy between documents or a paste) from its kept bytes.
void restorePictureResources(QTextDocument *document);

// The picture of a metafile (which the program does not draw): a framed box of its size.
QImage framedBoxImage(const QSize &pixels);

} // namespace orv::richtext

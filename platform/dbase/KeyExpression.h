#pragma once
// The key expressions of index tags, as dBase writes them: field names (without regard to
// case), ALLTRIM(text), STR(number[, width[, decimals]]), "+" adding numbers or joining
// texts, quoted literals ('text' or "text") and numbers. Examples:
//   CLAIMID
//   ALLTRIM(UserNAME)
//   ALLTRIM( STR(1000000+ESTID,10,0) )+' '+ALLTRIM(STR(1000000+ID,10,0))
//
// As in dBase, a character field stands for its whole width, blanks included; a blank
// numeric field counts as 0; STR rounds half away from zero and gives asterisks when the
// number does not fit its width; ALLTRIM removes leading and trailing blanks. A text key
// has the length the expression can reach at most (a field's width, STR's width, the sum
// of the parts joined) and is padded with blanks to it.

#include "platform/dbase/DbfTable.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace orv::dbase {

class KeyExpression {
public:
    // Parses `text` against the table's fields. Throws EDbaseError naming what is wrong: an
    // unknown function or field, a field of a kind a key cannot use (D, L), a text added to
    // a number, a syntax error, a text key longer than dBase's 100 characters.
    KeyExpression(const QString &text, const QList<DbfField> &fields, const CodePage &codePage);
    ~KeyExpression();
    KeyExpression(KeyExpression &&) noexcept;
    KeyExpression &operator=(KeyExpression &&) noexcept;

    const QString &text() const;
    bool isNumeric() const;
    // Text keys: their length. Numeric keys: 0.
    int textLength() const;

    // The key of a record given as its bytes (deletion mark first). A text key is
    // textLength() bytes in the table's code page. Throws EDbaseError when a numeric field
    // does not hold a number.
    QByteArray textKey(const char *record) const;
    double numericKey(const char *record) const;

    struct Node; // the parsed expression (KeyExpression.cpp)

private:
    std::unique_ptr<Node> m_root;
    QString m_text;
};

// dBase's STR(value, width, decimals).
QByteArray dbaseStr(double value, int width, int decimals);

} // namespace orv::dbase

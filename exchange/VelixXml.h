#pragma once
// The XML documents of the assignment exchange over libxml2: an assignment file or a
// package template read without network access, without loading external DTDs or
// entities and within the library's default size limits, queried by absolute paths, and
// grown by text, CDATA and nested elements. Text passes byte for byte as UTF-8.

#include <QByteArray>
#include <QString>

struct _xmlDoc;
struct _xmlNode;
struct _xmlXPathContext;

namespace orv::xml {

class Document {
public:
    enum class Load { Ok, Unreadable, Invalid };

    Document() = default;
    ~Document();
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    // Parses `path`. Invalid also covers a document that declares an external DTD or
    // external entities, or needs more than the library's default limits; nothing of
    // them is fetched. An earlier document is released first.
    Load loadFile(const QString &path);
    // Parses a document held in memory, under the same rules.
    Load loadBytes(const QByteArray &bytes);
    void release();

    bool isLoaded() const { return m_doc != nullptr; }
    _xmlNode *root() const;
    QString rootName() const;

    // The whole text of the first node that the XPath expression matches (context node
    // the root); empty when nothing matches or the expression yields no node set.
    QString xpathText(const QString &expression);

    // Appends a child element holding `text` (escaped by the library); an empty text
    // makes an empty element.
    static _xmlNode *addText(_xmlNode *parent, const char *name, const QString &text);
    // Appends an empty child element with a CDATA section of `text`.
    static _xmlNode *addCData(_xmlNode *parent, const char *name, const QString &text);
    // Appends an empty child element.
    static _xmlNode *addElement(_xmlNode *parent, const char *name);

    // Writes the document; false when nothing was written.
    bool save(const QString &path) const;

private:
    Load adopt(_xmlDoc *doc);

    _xmlDoc *m_doc = nullptr;
    _xmlXPathContext *m_context = nullptr;
};

} // namespace orv::xml

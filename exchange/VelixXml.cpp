#include "exchange/VelixXml.h"

#include <QFile>

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <limits>

namespace orv::xml {

namespace {

// Nothing outside the document itself is ever read while it is parsed.
xmlParserInputPtr refuseExternal(const char *, const char *, xmlParserCtxtPtr)
{
    return nullptr;
}

class RefusingLoader {
public:
    RefusingLoader() : m_previous(xmlGetExternalEntityLoader()) { xmlSetExternalEntityLoader(refuseExternal); }
    ~RefusingLoader() { xmlSetExternalEntityLoader(m_previous); }
    RefusingLoader(const RefusingLoader &) = delete;
    RefusingLoader &operator=(const RefusingLoader &) = delete;

private:
    xmlExternalEntityLoader m_previous;
};

// A DTD that names an outside subset or declares an external entity is refused, read or not.
bool namesSomethingOutside(xmlDocPtr doc)
{
    if (doc->extSubset)
        return true;
    const xmlDtdPtr dtd = doc->intSubset;
    if (!dtd)
        return false;
    if (dtd->ExternalID || dtd->SystemID)
        return true;
    for (xmlNodePtr n = dtd->children; n; n = n->next) {
        if (n->type != XML_ENTITY_DECL)
            continue;
        const auto *entity = reinterpret_cast<xmlEntityPtr>(n);
        if (entity->etype != XML_INTERNAL_GENERAL_ENTITY && entity->etype != XML_INTERNAL_PARAMETER_ENTITY
            && entity->etype != XML_INTERNAL_PREDEFINED_ENTITY)
            return true;
    }
    return false;
}

const xmlChar *utf8(const QByteArray &bytes)
{
    return reinterpret_cast<const xmlChar *>(bytes.constData());
}

QString fromLibrary(xmlChar *text)
{
    if (!text)
        return QString();
    const QString s = QString::fromUtf8(reinterpret_cast<const char *>(text));
    xmlFree(text);
    return s;
}

} // namespace

Document::~Document()
{
    release();
}

void Document::release()
{
    if (m_context)
        xmlXPathFreeContext(m_context);
    m_context = nullptr;
    if (m_doc)
        xmlFreeDoc(m_doc);
    m_doc = nullptr;
}

Document::Load Document::loadFile(const QString &path)
{
    release();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Load::Unreadable;
    if (file.size() > std::numeric_limits<int>::max())
        return Load::Invalid;
    return loadBytes(file.readAll());
}

Document::Load Document::loadBytes(const QByteArray &bytes)
{
    release();
    if (bytes.size() > std::numeric_limits<int>::max())
        return Load::Invalid;
    xmlDocPtr doc = nullptr;
    {
        const RefusingLoader loader;
        doc = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr,
                            XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    }
    return adopt(doc);
}

Document::Load Document::adopt(_xmlDoc *doc)
{
    if (!doc)
        return Load::Invalid;
    if (namesSomethingOutside(doc)) {
        xmlFreeDoc(doc);
        return Load::Invalid;
    }
    m_doc = doc;
    m_context = xmlXPathNewContext(m_doc);
    if (!m_context) {
        release();
        return Load::Invalid;
    }
    m_context->node = xmlDocGetRootElement(m_doc);
    return Load::Ok;
}

_xmlNode *Document::root() const
{
    return m_doc ? xmlDocGetRootElement(m_doc) : nullptr;
}

QString Document::rootName() const
{
    const xmlNodePtr r = root();
    return r ? QString::fromUtf8(reinterpret_cast<const char *>(r->name)) : QString();
}

QString Document::xpathText(const QString &expression)
{
    if (!m_context)
        return QString();
    const QByteArray expr = expression.toUtf8();
    xmlXPathObjectPtr result = xmlXPathEvalExpression(utf8(expr), m_context);
    QString text;
    if (result && result->type == XPATH_NODESET && result->nodesetval && result->nodesetval->nodeNr > 0)
        text = fromLibrary(xmlNodeGetContent(result->nodesetval->nodeTab[0]));
    if (result)
        xmlXPathFreeObject(result);
    return text;
}

_xmlNode *Document::addText(_xmlNode *parent, const char *name, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return xmlNewTextChild(parent, nullptr, reinterpret_cast<const xmlChar *>(name),
                           text.isEmpty() ? nullptr : utf8(bytes));
}

_xmlNode *Document::addCData(_xmlNode *parent, const char *name, const QString &text)
{
    xmlNodePtr element = addElement(parent, name);
    const QByteArray bytes = text.toUtf8();
    xmlAddChild(element, xmlNewCDataBlock(parent->doc, utf8(bytes), int(bytes.size())));
    return element;
}

_xmlNode *Document::addElement(_xmlNode *parent, const char *name)
{
    return xmlNewTextChild(parent, nullptr, reinterpret_cast<const xmlChar *>(name), nullptr);
}

bool Document::save(const QString &path) const
{
    if (!m_doc)
        return false;
    return xmlSaveFile(QFile::encodeName(path).constData(), m_doc) > 0;
}

} // namespace orv::xml

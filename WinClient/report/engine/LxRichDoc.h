#pragma once
// The formatted text of a page header or footer or a rich-text cell. The RTF bytes are kept as
// read until the text is edited (then they are written anew from the document), so unedited text
// goes back into a file unchanged.
#include <QByteArray>
#include <QString>
#include <memory>

class QTextDocument;
class QPainter;
class QRectF;

class TLxRichDoc
{
public:
    TLxRichDoc();
    ~TLxRichDoc();
    TLxRichDoc(const TLxRichDoc&) = delete;
    TLxRichDoc& operator=(const TLxRichDoc&) = delete;

    void Clear();
    bool IsEmpty() const;               // no line of text
    QByteArray Rtf() const;             // as read, or written from the edited document
    void SetRtf(const QByteArray& rtf); // raises ELxStreamError on RTF that is not RTF
    QString PlainText() const;
    void SetPlainText(const QString& text);
    void Assign(const TLxRichDoc& other);
    // The document for reading and drawing; call Edited() after changing it.
    QTextDocument* Document() const;
    void Edited();
    // Replaces every occurrence of `what` by `with`, keeping the formatting at that place.
    int ReplaceAll(const QString& what, const QString& with);
    // Draws the text into the rectangle (page pixels).
    void Draw(QPainter& p, const QRectF& rect) const;

private:
    void parse() const;
    mutable QByteArray m_rtf;
    mutable std::unique_ptr<QTextDocument> m_doc;
    mutable bool m_parsed = true;
    bool m_edited = false;
};

// RTF as a rich-edit control writes it: \fcharset134 GBK text in \'hh, \uN, fonts, colours,
// bold/italic/underline, sizes, alignment, indents; pictures and unknown destinations are skipped.
void LxRtfToDocument(const QByteArray& rtf, QTextDocument& doc);   // raises ELxStreamError
QByteArray LxDocumentToRtf(const QTextDocument& doc);

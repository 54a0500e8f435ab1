// The preview beside the rule grid: the output of the current rules for a few paragraphs of
// the analysed document, with the XML highlighted and, for HTML, a rendered view.
#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QWidget>
#include <cstdint>

#include "app/Preview.h"

class QLabel;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class QTextBrowser;

namespace tagloom::gui {

// Colours tags, attribute names and values, comments and entities of XML text.
class XmlHighlighter : public QSyntaxHighlighter {
    Q_OBJECT

public:
    explicit XmlHighlighter(QTextDocument* document);

protected:
    void highlightBlock(const QString& text) override;

private:
    QTextCharFormat tag_, attribute_, value_, comment_, entity_;
};

class PreviewPane : public QWidget {
    Q_OBJECT

public:
    // How many paragraphs the preview converts: enough to see the structure, few enough to
    // stay instant on any document.
    static constexpr int kParagraphs = 40;

    explicit PreviewPane(QWidget* parent = nullptr);

    // A new document: paragraphs 1..count may be chosen; 0 shows the hint to analyse one.
    void setParagraphCount(std::int64_t count);
    std::int64_t firstParagraph() const;
    // html: the rules make XHTML (root "body" or "html"), so the rendered view shows it too.
    void showResult(const PreviewResult& result, bool html);

    QPlainTextEdit* xmlView() const { return xml_; }
    QTextBrowser* renderedView() const { return rendered_; }

signals:
    void firstParagraphChanged();

private:
    QSpinBox* first_;
    QLabel* range_;
    QTabWidget* tabs_;
    QPlainTextEdit* xml_;
    QTextBrowser* rendered_;
};

}  // namespace tagloom::gui

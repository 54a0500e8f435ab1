/*
 * Builds the preview pane and colours its XML text. The constructor stacks a paragraph spin box
 * and a range label over two tabs: a highlighted plain-text view and an HTML browser.
 * setParagraphCount resets these for a new document, and showResult fills them from one
 * PreviewResult. XmlHighlighter is attached to the plain-text view's document, and Qt calls
 * highlightBlock line by line, passing from one line to the next whether a comment is still open.
 */
#include "app/gui/PreviewPane.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace tagloom::gui {

// Each format is set once here and reused by every highlightBlock call.
XmlHighlighter::XmlHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    tag_.setForeground(QColor(0x1a, 0x5f, 0xb4));
    tag_.setFontWeight(QFont::Bold);
    attribute_.setForeground(QColor(0x86, 0x4e, 0x00));
    value_.setForeground(QColor(0x26, 0x8b, 0x2a));
    comment_.setForeground(QColor(0x80, 0x80, 0x80));
    comment_.setFontItalic(true);
    entity_.setForeground(QColor(0xa0, 0x20, 0x80));
}

void XmlHighlighter::highlightBlock(const QString& text) {
    static const QRegularExpression tagPattern(R"(</?[^\s>/!?]+|/?>)");
    static const QRegularExpression attributePattern(R"(\s([^\s=<>"']+)\s*=)");
    static const QRegularExpression valuePattern(R"("[^"]*"|'[^']*')");
    static const QRegularExpression entityPattern(R"(&[#\w]+;)");
    // Colours one capture group of every match of pattern over the whole line; group 0 is the full
    // match.
    auto apply = [this, &text](const QRegularExpression& pattern, const QTextCharFormat& format,
                               int group) {
        for (auto it = pattern.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            setFormat(static_cast<int>(m.capturedStart(group)),
                      static_cast<int>(m.capturedLength(group)), format);
        }
    };
    // Inside tags only: text between tags keeps its plain look.
    static const QRegularExpression insideTag(R"(<[^!?][^>]*>?)");
    // The optional closing bracket lets a tag that runs past the end of the line still get its
    // attributes and values coloured. The first character after the bracket keeps out comments,
    // declarations and processing instructions. Positions found inside the match are shifted by
    // offset back to positions in the line.
    for (auto it = insideTag.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString inside = m.captured();
        const int offset = static_cast<int>(m.capturedStart());
        for (auto a = attributePattern.globalMatch(inside); a.hasNext();) {
            const QRegularExpressionMatch am = a.next();
            setFormat(offset + static_cast<int>(am.capturedStart(1)),
                      static_cast<int>(am.capturedLength(1)), attribute_);
        }
        for (auto v = valuePattern.globalMatch(inside); v.hasNext();) {
            const QRegularExpressionMatch vm = v.next();
            setFormat(offset + static_cast<int>(vm.capturedStart()),
                      static_cast<int>(vm.capturedLength()), value_);
        }
    }
    // Tags and entities are coloured after attributes and values, so where ranges overlap their
    // format wins; an entity inside a quoted value takes the entity colour.
    apply(tagPattern, tag_, 0);
    apply(entityPattern, entity_, 0);

    // Comments may run over several lines: the block state says whether one is open.
    int start = previousBlockState() == 1 ? 0 : static_cast<int>(text.indexOf("<!--"));
    // Reset first, so a line whose comments all close does not pass an open state on.
    setCurrentBlockState(0);
    while (start >= 0) {
        const int end = static_cast<int>(text.indexOf("-->", start));
        if (end < 0) {
            setFormat(start, static_cast<int>(text.size()) - start, comment_);
            setCurrentBlockState(1);
            break;
        }
        setFormat(start, end + 3 - start, comment_);
        // The next search starts after "-->", so a closed comment is not found again.
        start = static_cast<int>(text.indexOf("<!--", end + 3));
    }
}

PreviewPane::PreviewPane(QWidget* parent) : QWidget(parent) {
    setObjectName("preview");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* line = new QHBoxLayout;
    auto* label = new QLabel("From &paragraph");
    first_ = new QSpinBox;
    first_->setObjectName("spnPreviewFirst");
    // The range 1 to 1 is only a start; setParagraphCount below sets the real bounds and the hint
    // text.
    first_->setRange(1, 1);
    first_->setAccelerated(true);
    label->setBuddy(first_);
    range_ = new QLabel;
    range_->setObjectName("lblPreviewRange");
    line->addWidget(label);
    line->addWidget(first_);
    line->addWidget(range_, 1);
    layout->addLayout(line);

    tabs_ = new QTabWidget;
    xml_ = new QPlainTextEdit;
    xml_->setObjectName("txtPreviewXml");
    xml_->setReadOnly(true);
    xml_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    xml_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The highlighter takes the document as its Qt parent, so it lives as long as the view's text.
    new XmlHighlighter(xml_->document());
    rendered_ = new QTextBrowser;
    rendered_->setObjectName("txtPreviewRendered");
    rendered_->setOpenLinks(false);
    tabs_->addTab(xml_, "&XML");
    tabs_->addTab(rendered_, "&Rendered");
    // The rendered tab stays off until showResult gets an HTML result without an error.
    tabs_->setTabEnabled(1, false);
    layout->addWidget(tabs_, 1);

    // The range and value set in setParagraphCount can change the spin box value, and so also emit
    // firstParagraphChanged.
    connect(first_, &QSpinBox::valueChanged, this, &PreviewPane::firstParagraphChanged);
    setParagraphCount(0);
}

void PreviewPane::setParagraphCount(std::int64_t count) {
    // The spin box holds an int, so the count is clamped: 0 still gives a range of 1 to 1, and a
    // count beyond the int range stops at INT32_MAX.
    first_->setRange(1, static_cast<int>(std::clamp<std::int64_t>(count, 1, INT32_MAX)));
    first_->setValue(1);
    // With no document the box stays disabled and the XML view shows the hint instead of output.
    first_->setEnabled(count > 0);
    if (count == 0) {
        range_->setText(QString());
        xml_->setPlainText(
            "Select a source document: its first paragraphs appear here as the "
            "rules convert them, and change as you edit the rules.");
        rendered_->clear();
    }
}

std::int64_t PreviewPane::firstParagraph() const {
    return first_->value();
}

void PreviewPane::showResult(const PreviewResult& result, bool html) {
    // An empty range, such as first 41 with last 40, is shown as no paragraphs rather than as a
    // backwards range.
    if (result.last < result.first) {
        range_->setText("no paragraphs");
    } else {
        range_->setText(QString("paragraphs %1 to %2").arg(result.first).arg(result.last));
    }
    // Keep the reader's place when the text only changes a little.
    const int scroll = xml_->verticalScrollBar()->value();
    // An error replaces the output: the view then shows only where the conversion would stop.
    if (!result.error.empty()) {
        xml_->setPlainText("The conversion would stop here:\n" +
                           QString::fromStdString(result.error));
    } else {
        xml_->setPlainText(QString::fromStdString(result.output));
    }
    xml_->verticalScrollBar()->setValue(scroll);
    // The rendered view is filled only for HTML output with no error. Otherwise it is cleared, and
    // a reader on the now disabled tab is moved back to the XML tab.
    tabs_->setTabEnabled(1, html && result.error.empty());
    if (html && result.error.empty()) {
        rendered_->setHtml(QString::fromStdString(result.output));
    } else {
        rendered_->clear();
        if (tabs_->currentIndex() == 1) tabs_->setCurrentIndex(0);
    }
}

}  // namespace tagloom::gui

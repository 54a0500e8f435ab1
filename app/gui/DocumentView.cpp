/*
 * Shows the analysed document as a four-column table of paragraph number, style name, list level
 * and one-line text, in its own top-level window. ParagraphModel holds a shared pointer to a
 * read-only WordDocument and asks it for each cell only when the view requests it, turning Qt's
 * 0-based rows into the document's 1-based paragraph numbers. DocumentView builds the table around
 * the model, puts the path and paragraph count in a caption above it, and emits closedByUser when
 * the user closes the window so that its owner can follow.
 */
#include "app/gui/DocumentView.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace tagloom::gui {
namespace {

// kColumns counts the columns and must stay last, since columnCount and the header names array use
// it.
enum Column { kNumber, kStyle, kListLevel, kText, kColumns };

// Long paragraphs are cut for the view; the cell is one line.
QString shortText(const std::string& text) {
    // The string is cut to its first 400 bytes before conversion; then every control character
    // below 0x20, such as a tab or a line break, becomes a space so the cell stays on one line.
    QString shown = QString::fromStdString(text.substr(0, 400));
    for (QChar& c : shown) {
        if (c.unicode() < 0x20) c = QChar(' ');
    }
    return shown;
}

}  // namespace

void ParagraphModel::setDocument(std::shared_ptr<const WordDocument> document) {
    // The reset makes views drop every index of the old document before the new one is read.
    beginResetModel();
    document_ = std::move(document);
    endResetModel();
}

int ParagraphModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !document_) return 0;
    // paragraphCount is 64-bit while Qt counts rows in int, so a larger count is clamped to the
    // int maximum.
    return static_cast<int>(
        std::min<std::int64_t>(document_->paragraphCount(), std::numeric_limits<int>::max()));
}

int ParagraphModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant ParagraphModel::data(const QModelIndex& index, int role) const {
    if (!document_ || !index.isValid()) return {};
    // Row 0 is paragraph 1: the document numbers its paragraphs from 1.
    const std::int64_t paragraph = index.row() + 1;
    // Number and list level are right-aligned like figures; style and text keep the default
    // alignment.
    if (role == Qt::TextAlignmentRole && index.column() != kStyle && index.column() != kText)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case kNumber:
            return QString::number(paragraph);
        case kStyle:
            return QString::fromStdString(document_->paragraphStyle(paragraph));
        case kListLevel: {
            const ListInfo list = document_->listInfo(paragraph);
            // A paragraph outside any list gets an empty cell rather than a level.
            return list.inList() ? QString::number(list.level) : QString();
        }
        case kText:
            return shortText(document_->paragraphText(paragraph));
    }
    return {};
}

QVariant ParagraphModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const names[kColumns] = {"Paragraph", "Style", "List level", "Text"};
    // Sections outside 0..kColumns-1 get no header text instead of reading past the names array.
    return section >= 0 && section < kColumns ? QString(names[section]) : QVariant();
}

// Qt::Window makes it a separate top-level window although it has a parent.
DocumentView::DocumentView(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("frmDocument");
    setWindowTitle("tagloom - document");
    model_ = new ParagraphModel(this);
    caption_ = new QLabel("no document analysed yet");
    caption_->setTextFormat(Qt::PlainText);
    table_ = new QTableView;
    table_->setObjectName("grdParagraphs");
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setAlternatingRowColors(true);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setColumnWidth(kNumber, 80);
    table_->setColumnWidth(kStyle, 200);
    table_->setColumnWidth(kListLevel, 80);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption_);
    layout->addWidget(table_);
    resize(820, 560);
}

void DocumentView::setDocument(std::shared_ptr<const WordDocument> document, const QString& path) {
    // Without a document the caption falls back to the starting text.
    caption_->setText(document ? path + " - " + QString::number(document->paragraphCount()) +
                                     " paragraphs"
                               : QString("no document analysed yet"));
    model_->setDocument(std::move(document));
}

void DocumentView::closeEvent(QCloseEvent* event) {
    // The close goes ahead; the signal lets the main window put its menu tick back to hidden.
    event->accept();
    emit closedByUser();
}

}  // namespace tagloom::gui

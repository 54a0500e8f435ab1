// The document view: the analysed document's paragraphs with their style names and list
// levels, so that the user sees which styles the rules meet. "Hide Word" unticked shows it.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>
#include <memory>

#include "source/WordDocument.h"

class QLabel;
class QTableView;

namespace tagloom::gui {

// One row per paragraph, read from the document as the view scrolls.
class ParagraphModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void setDocument(std::shared_ptr<const WordDocument> document);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::shared_ptr<const WordDocument> document_;
};

class DocumentView : public QWidget {
    Q_OBJECT

public:
    explicit DocumentView(QWidget* parent);

    void setDocument(std::shared_ptr<const WordDocument> document, const QString& path);
    const ParagraphModel& model() const { return *model_; }

signals:
    void closedByUser();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ParagraphModel* model_;
    QTableView* table_;
    QLabel* caption_;
};

}  // namespace tagloom::gui

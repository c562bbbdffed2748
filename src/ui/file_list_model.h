#pragma once

// The rows of one file list (the drives of My Computer or the items of a folder), shown by
// the icon view and the details view alike. Sorting lives here; a rename asks the owner,
// which changes the row only after the host succeeded.
#include "ui/column_layout.h"
#include "ui/file_list_row.h"
#include "ui/file_types.h"

#include <QAbstractTableModel>
#include <functional>
#include <vector>

namespace pontix::ui {

class FileListModel : public QAbstractTableModel {
public:
    static constexpr int kImageRole = Qt::UserRole + 1;

    FileListModel(FileTypes& types, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void sort(int column, Qt::SortOrder order) override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDragActions() const override;

    // Replaces every row (and the columns); keeps the sort order in force.
    void Show(std::vector<ListColumn> columns, std::vector<ListRow> rows);
    const std::vector<ListRow>& Rows() const { return m_rows; }
    const ListRow& Row(int row) const { return m_rows[static_cast<std::size_t>(row)]; }
    const std::vector<ListColumn>& Columns() const { return m_columns; }
    int AppendRow(ListRow row);
    void RemoveRow(int row);
    void RenameRow(int row, const std::string& name, const std::u16string& wideName);

    // Called when an edit of a row's name ends with a text (the row is not changed here).
    void SetRenameHandler(std::function<void(int row, const QString& text)> handler) {
        m_rename = std::move(handler);
    }
    // A drag's payload for rows; null when they cannot be dragged.
    void SetDragPayload(std::function<QMimeData*(const std::vector<int>& rows)> payload) {
        m_payload = std::move(payload);
    }

    static bool IsEditableImage(int image);

private:
    QString Text(const ListRow& row, int column) const;
    void SortRows();

    FileTypes& m_types;
    std::vector<ListColumn> m_columns;
    std::vector<ListRow> m_rows;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::function<void(int, const QString&)> m_rename;
    std::function<QMimeData*(const std::vector<int>&)> m_payload;
};

} // namespace pontix::ui

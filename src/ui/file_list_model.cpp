#include "ui/file_list_model.h"

#include "ui/file_list_sort.h"
#include "ui/item_image.h"

#include <QMimeData>
#include <algorithm>
#include <set>

namespace pontix::ui {

FileListModel::FileListModel(FileTypes& types, QObject* parent)
    : QAbstractTableModel(parent), m_types(types) {}

bool FileListModel::IsEditableImage(int image) {
    return image == kImageFolder || image == kImageFile || image == 13 || image == 14 ||
           image == 15 || image >= 22;
}

int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QString FileListModel::Text(const ListRow& row, int column) const {
    if (row.m_kind == 'N') {
        switch (column) {
        case 0:
            return QString::fromStdString(row.m_name);
        case 1:
            return QString::fromStdString(row.m_comment);
        default:
            return {};
        }
    }
    if (row.m_kind == 'D') {
        switch (column) {
        case 0:
            return QString::fromStdString(row.m_name);
        case 1:
            return QString::fromStdString(row.m_typeText);
        case 2:
            return QString::fromStdString(row.m_sizeText);
        case 3:
            return QString::fromStdString(row.m_freeSizeText);
        default:
            return {};
        }
    }
    switch (column) {
    case 0:
        return QString::fromStdString(row.m_name);
    case 1:
        return row.m_isFolder ? QString() : QString::fromStdString(row.m_sizeText);
    case 2:
        return QString::fromStdString(row.m_typeText);
    case 3:
        return QString::fromStdString(row.m_writeTimeText);
    default:
        return {};
    }
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size()))
        return {};
    const ListRow& row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return Text(row, index.column());
    case Qt::EditRole:
        return QString::fromStdString(row.m_name);
    case Qt::DecorationRole:
        if (index.column() != 0)
            return {};
        // Icons are looked up when a row is painted, so a big folder shows at once.
        if (row.m_image == kImageFile)
            return m_types.ForName(QString::fromStdString(row.m_name)).m_icon;
        return m_types.ForImage(row.m_image);
    case Qt::TextAlignmentRole: {
        const auto column = static_cast<std::size_t>(index.column());
        if (column < m_columns.size() && m_columns[column].m_rightAligned)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    case kImageRole:
        return row.m_image;
    default:
        return {};
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(m_columns.size()))
        return {};
    const ListColumn& column = m_columns[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole)
        return QString::fromStdString(column.m_title);
    if (role == Qt::TextAlignmentRole && column.m_rightAligned)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags =
        Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (index.column() == 0 &&
        IsEditableImage(m_rows[static_cast<std::size_t>(index.row())].m_image))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool FileListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !m_rename)
        return false;
    m_rename(index.row(), value.toString());
    return false;
}

void FileListModel::SortRows() {
    if (m_sortColumn < 0)
        return;
    const int column = m_sortColumn;
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const ListRow& a, const ListRow& b) {
        const int order = CompareRows(a, b, column);
        return descending ? order > 0 : order < 0;
    });
}

void FileListModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= static_cast<int>(m_columns.size()))
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Rows carry no id of their own: each keeps its old position beside it while sorting.
    std::vector<std::pair<ListRow, std::size_t>> tagged;
    tagged.reserve(m_rows.size());
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        tagged.emplace_back(std::move(m_rows[i]), i);
    m_sortColumn = column;
    m_sortOrder = order;
    const bool descending = order == Qt::DescendingOrder;
    std::stable_sort(tagged.begin(), tagged.end(), [&](const auto& a, const auto& b) {
        const int result = CompareRows(a.first, b.first, column);
        return descending ? result > 0 : result < 0;
    });
    std::vector<int> newRowOf(tagged.size());
    m_rows.clear();
    for (std::size_t i = 0; i < tagged.size(); ++i) {
        newRowOf[tagged[i].second] = static_cast<int>(i);
        m_rows.push_back(std::move(tagged[i].first));
    }
    QModelIndexList after;
    for (const QModelIndex& index : before)
        after.push_back(
            this->index(newRowOf[static_cast<std::size_t>(index.row())], index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FileListModel::Show(std::vector<ListColumn> columns, std::vector<ListRow> rows) {
    beginResetModel();
    m_columns = std::move(columns);
    m_rows = std::move(rows);
    if (m_sortColumn >= static_cast<int>(m_columns.size()))
        m_sortColumn = -1;
    SortRows();
    endResetModel();
}

int FileListModel::AppendRow(ListRow row) {
    const int at = static_cast<int>(m_rows.size());
    beginInsertRows({}, at, at);
    m_rows.push_back(std::move(row));
    endInsertRows();
    return at;
}

void FileListModel::RemoveRow(int row) {
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void FileListModel::RenameRow(int row, const std::string& name, const std::u16string& wideName) {
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    m_rows[static_cast<std::size_t>(row)].m_name = name;
    m_rows[static_cast<std::size_t>(row)].m_wideName = wideName;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

QMimeData* FileListModel::mimeData(const QModelIndexList& indexes) const {
    if (!m_payload)
        return nullptr;
    std::set<int> rows;
    for (const QModelIndex& index : indexes)
        rows.insert(index.row());
    return m_payload(std::vector<int>(rows.begin(), rows.end()));
}

QStringList FileListModel::mimeTypes() const {
    return {};
}

Qt::DropActions FileListModel::supportedDragActions() const {
    return Qt::CopyAction | Qt::MoveAction;
}

} // namespace pontix::ui

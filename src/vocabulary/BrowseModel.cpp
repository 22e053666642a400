/*
 * Keeps every flashcard entry in FNodes in load order and maps entries to view rows through two
 * index vectors: FVisible gives the node of each row, and FRowOfNode gives the row of each node,
 * or -1. Append adds nodes at the end as visible rows. ApplyFilter and ShowCheckedOnly recompute
 * visibility and pass the result to Rebuild, which resets the model and both maps. Ticks live on
 * the nodes with a running count in FCheckedCount; they change through setData from the view,
 * which also emits NodeChecked, or through SetChecked directly.
 */
#include "vocabulary/BrowseModel.h"

#include <QBrush>
#include <QColor>

namespace {
// Background of ticked rows; data pairs it with black text.
const QColor TickedBackground(203, 230, 250);
}

TBrowseModel::TBrowseModel(QObject* AParent) : QAbstractTableModel(AParent) {}

TBrowseModel::~TBrowseModel() = default;

QString TBrowseModel::AsciiUpper(const QString& AText)
{
    QString result = AText;
    // Only a-z move, by the fixed offset: 'a' (97) becomes 97 - 97 + 65 = 65, 'A'. Any character
    // outside a-z, such as 'ż', stays as it is.
    for (QChar& c : result)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(static_cast<char16_t>(c.unicode() - 'a' + 'A'));
    return result;
}

void TBrowseModel::Append(std::vector<std::unique_ptr<TRow>>&& ARows)
{
    // An empty batch returns early, because it would otherwise announce an insert whose last row
    // comes before its first.
    if (ARows.empty())
        return;
    // New rows follow the last visible row: with 5 visible and 3 appended, rows 5 to 7 are
    // announced.
    const int first = static_cast<int>(FVisible.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(ARows.size()) - 1);
    for (auto& row : ARows) {
        TNode node;
        const QChar separator(u'\0');
        node.SearchFields = AsciiUpper(row->WordOrg() + separator + row->SentenceOrg() + separator +
                                       row->SentenceTranslate() + separator + row->WordTranslate());
        // The number as decimal text, compared whole by ApplyFilter for an exact match.
        node.IdText = QString::number(row->Id());
        node.Row = std::move(row);
        FNodes.push_back(std::move(node));
        // New entries are visible (the filter runs again on the next change).
        FRowOfNode.push_back(static_cast<int>(FVisible.size()));
        FVisible.push_back(static_cast<int>(FNodes.size()) - 1);
    }
    ARows.clear();
    endInsertRows();
}

void TBrowseModel::SetChecked(int ANode, bool AChecked)
{
    TNode& node = FNodes[static_cast<size_t>(ANode)];
    // The early return means FCheckedCount changes only on a real flip of the tick.
    if (node.Checked == AChecked)
        return;
    node.Checked = AChecked;
    FCheckedCount += AChecked ? 1 : -1;
    const int row = FRowOfNode[static_cast<size_t>(ANode)];
    // A hidden entry has no row to repaint.
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1),
                         {Qt::CheckStateRole, Qt::BackgroundRole});
}

void TBrowseModel::Rebuild(const std::vector<int>& AVisible)
{
    beginResetModel();
    FVisible = AVisible;
    // Every node is first marked hidden, so entries left out of AVisible read -1.
    std::fill(FRowOfNode.begin(), FRowOfNode.end(), -1);
    for (size_t row = 0; row < FVisible.size(); ++row)
        FRowOfNode[static_cast<size_t>(FVisible[row])] = static_cast<int>(row);
    endResetModel();
}

void TBrowseModel::ApplyFilter(qint32 AGroupId, const QString& ASearchText)
{
    std::vector<int> visible;
    visible.reserve(FNodes.size());
    for (size_t i = 0; i < FNodes.size(); ++i) {
        TNode& node = FNodes[i];
        // Group 0 matches every group. A search text holding the separator character skips the
        // field search, so it never matches across two fields. A number like "12" matches entry 12
        // exactly, and also any field that contains "12".
        node.Visible = (AGroupId == 0 || AGroupId == node.Row->GroupId()) &&
                       (ASearchText.isEmpty() || node.IdText == ASearchText ||
                        (!ASearchText.contains(QChar(u'\0')) && node.SearchFields.contains(ASearchText)));
        if (node.Visible)
            visible.push_back(static_cast<int>(i));
    }
    Rebuild(visible);
}

void TBrowseModel::ShowCheckedOnly()
{
    std::vector<int> visible;
    for (size_t i = 0; i < FNodes.size(); ++i) {
        FNodes[i].Visible = FNodes[i].Checked;
        if (FNodes[i].Visible)
            visible.push_back(static_cast<int>(i));
    }
    Rebuild(visible);
}

int TBrowseModel::RowOfNode(int ANode) const
{
    return ANode < 0 || ANode >= NodeCount() ? -1 : FRowOfNode[static_cast<size_t>(ANode)];
}

int TBrowseModel::rowCount(const QModelIndex& AParent) const
{
    return AParent.isValid() ? 0 : static_cast<int>(FVisible.size());
}

int TBrowseModel::columnCount(const QModelIndex& AParent) const
{
    return AParent.isValid() ? 0 : ColumnCount;
}

QString TBrowseModel::CellText(const TRow& ARow, int AColumn)
{
    switch (AColumn) {
    case colId:
        return QString::number(ARow.Id());
    case colWord:
        return ARow.WordOrg();
    case colTranslation:
        return ARow.WordTranslate();
    case colSentence:
        return ARow.SentenceOrg();
    case colSentenceTranslation:
        return ARow.SentenceTranslate();
    case colComment:
        return ARow.Comment();
    }
    return {};
}

QVariant TBrowseModel::data(const QModelIndex& AIndex, int ARole) const
{
    if (!AIndex.isValid() || AIndex.row() >= static_cast<int>(FVisible.size()))
        return {};
    // The view row is mapped through FVisible to its node before any field is read.
    const TNode& node = FNodes[static_cast<size_t>(FVisible[static_cast<size_t>(AIndex.row())])];
    switch (ARole) {
    case Qt::DisplayRole:
        return CellText(*node.Row, AIndex.column());
    case Qt::CheckStateRole:
        // Only the Id column carries the tick, in step with the checkable flag in flags.
        if (AIndex.column() == colId)
            return node.Checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::BackgroundRole:
        if (node.Checked)
            return QBrush(TickedBackground);
        return {};
    case Qt::ForegroundRole:
        // Dark text on the light tick colour, whatever the skin's own text colour.
        if (node.Checked)
            return QBrush(Qt::black);
        return {};
    default:
        return {};
    }
}

bool TBrowseModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole)
{
    if (!AIndex.isValid() || AIndex.column() != colId || ARole != Qt::CheckStateRole)
        return false;
    // Accepted calls map the row to its node, set the tick, and emit NodeChecked even when the
    // tick was already in that state.
    const int node = FVisible[static_cast<size_t>(AIndex.row())];
    SetChecked(node, static_cast<Qt::CheckState>(AValue.toInt()) == Qt::Checked);
    emit NodeChecked(node);
    return true;
}

Qt::ItemFlags TBrowseModel::flags(const QModelIndex& AIndex) const
{
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (AIndex.column() == colId)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

QVariant TBrowseModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (AOrientation != Qt::Horizontal)
        return {};
    if (ARole == Qt::DecorationRole && ASection == colId)
        return FHeaderIcon;
    if (ARole != Qt::DisplayRole)
        return {};
    // The captions follow TColumn order; both tables must change together.
    static const char* const Captions[ColumnCount] = {"Fiszka nr.", "Słówko",      "Tłumaczenie",
                                                      "Zdanie",     "Tłumaczenie", "Komentarz"};
    return ASection >= 0 && ASection < ColumnCount ? QString::fromUtf8(Captions[ASection]) : QVariant();
}
